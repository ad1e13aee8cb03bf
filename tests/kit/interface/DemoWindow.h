#ifndef TESTS_KIT_INTERFACE_DEMO_WINDOW_H
#define TESTS_KIT_INTERFACE_DEMO_WINDOW_H

// A window laid out like a playlist editor: a panel, a list of text rows in
// a scroll view on the left, buttons and a status bar on the right.

#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <ScrollView.h>
#include <StatusBar.h>
#include <View.h>
#include <Window.h>

#include <string>

namespace test {

const uint32 kMsgPlay = 'play';
const uint32 kMsgStop = 'stop';

class DemoWindow : public BWindow
{
public:
	// Built and left locked by the constructing thread, not yet shown.
	explicit DemoWindow(int32 rows = 5)
	    : BWindow(BRect(50, 50, 350, 250), "Demo", B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, 0)
	{
		panel = new BView(Bounds(), "panel", B_FOLLOW_ALL_SIDES, B_WILL_DRAW);
		panel->SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		panel->SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
		AddChild(panel);

		list = new BListView(BRect(0, 0, 186, 200), "list", B_SINGLE_SELECTION_LIST,
		                     B_FOLLOW_ALL_SIDES, B_WILL_DRAW | B_NAVIGABLE | B_FRAME_EVENTS);
		scroll =
		    new BScrollView("", list, B_FOLLOW_ALL_SIDES, B_WILL_DRAW, false, true, B_FANCY_BORDER);
		panel->AddChild(scroll);

		play = new BButton(BRect(210, 10, 290, 30), "play", "Play", new BMessage(kMsgPlay),
		                   B_FOLLOW_TOP | B_FOLLOW_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
		panel->AddChild(play);
		stop = new BButton(BRect(210, 40, 290, 60), "stop", "Stop", new BMessage(kMsgStop),
		                   B_FOLLOW_TOP | B_FOLLOW_RIGHT, B_WILL_DRAW | B_NAVIGABLE);
		panel->AddChild(stop);

		bar = new BStatusBar(BRect(210, 70, 290, 90), "bar");
		bar->SetResizingMode(B_FOLLOW_TOP | B_FOLLOW_RIGHT);
		bar->SetMaxValue(200);
		bar->Update(50, "Vol: 25%");
		panel->AddChild(bar);

		for (int32 i = 0; i < rows; i++)
			list->AddItem(new BStringItem(("Row " + std::to_string(i)).c_str()));
	}

	~DemoWindow() override
	{
		while (list->CountItems() > 0)
			delete list->RemoveItem(list->CountItems() - 1);
	}

	BView* panel;
	BListView* list;
	BScrollView* scroll;
	BButton* play;
	BButton* stop;
	BStatusBar* bar;
};

} // namespace test

#endif
