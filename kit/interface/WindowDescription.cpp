#include "interface/WindowDescription.h"

#include <Button.h>
#include <ListItem.h>
#include <ListView.h>
#include <StatusBar.h>
#include <View.h>
#include <Window.h>

#include "WindowPrivate.h"
#include "render/Canvas.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <typeinfo>

// Both entry points take a pointer to a window that may be gone, and find
// out by Lock(), as the platform allows; the dynamic-type check of the
// undefined-behaviour sanitizer would read the freed object before that.
#define KIT_WINDOW_MAY_BE_GONE __attribute__((no_sanitize("vptr")))

namespace kit {

namespace {

std::string FormatNumber(float value)
{
	double rounded = std::round((double)value * 100.0) / 100.0;
	if (rounded == 0)
		rounded = 0; // no "-0"
	char text[64];
	if (rounded == std::floor(rounded))
		snprintf(text, sizeof(text), "%.0f", rounded);
	else {
		snprintf(text, sizeof(text), "%.2f", rounded);
		// Drop a trailing zero of the decimals: 122.50 -> 122.5.
		size_t length = strlen(text);
		if (text[length - 1] == '0')
			text[length - 1] = '\0';
	}
	return text;
}

std::string FormatRect(BRect rect)
{
	return "(" + FormatNumber(rect.left) + ", " + FormatNumber(rect.top) + ")-(" +
	       FormatNumber(rect.right) + ", " + FormatNumber(rect.bottom) + ")";
}

std::string ClassName(const BView* view)
{
	const char* mangled = typeid(*view).name();
	int status = 0;
	char* demangled = abi::__cxa_demangle(mangled, NULL, NULL, &status);
	std::string name = status == 0 && demangled != NULL ? demangled : mangled;
	free(demangled);
	return name;
}

// What the row draws, read off a recording canvas. The owner's drawing
// state is saved and restored around it, so the view is left as it was.
std::string ItemText(BListView* list, BListItem* item, BRect frame)
{
	RecordingCanvas canvas;
	list->PushState();
	ViewPrivate::SetCanvasOverride(list, &canvas);
	item->DrawItem(list, frame, true);
	ViewPrivate::SetCanvasOverride(list, NULL);
	list->PopState();
	std::string text;
	for (const DrawCall& call : canvas.Calls()) {
		if (call.kind == DrawCall::kDrawString)
			text += call.text;
	}
	return text;
}

void DescribeView(BView* view, int depth, std::string& out)
{
	std::string indent(depth * 2, ' ');
	out += indent + ClassName(view) + " \"" + (view->Name() != NULL ? view->Name() : "") + "\" " +
	       FormatRect(ViewPrivate::ConvertToWindow(view, view->Bounds()));
	if (BButton* button = dynamic_cast<BButton*>(view))
		out += std::string(" label=\"") + button->Label() + "\"";
	if (BStatusBar* bar = dynamic_cast<BStatusBar*>(view)) {
		out += " value=" + FormatNumber(bar->CurrentValue()) +
		       " max=" + FormatNumber(bar->MaxValue()) + " text=\"" + bar->Text() + "\"";
	}
	BListView* list = dynamic_cast<BListView*>(view);
	if (list != NULL) {
		out += " items=" + std::to_string(list->CountItems()) +
		       " selected=" + std::to_string(list->CurrentSelection(0));
	}
	out += "\n";
	if (list != NULL) {
		std::string rowIndent((depth + 1) * 2, ' ');
		int32 count = list->CountItems();
		for (int32 i = 0; i < count; i++) {
			BListItem* item = list->ItemAt(i);
			BRect frame = list->ItemFrame(i);
			out += rowIndent + "item " + std::to_string(i) + (item->IsSelected() ? " * " : " - ") +
			       FormatRect(ViewPrivate::ConvertToWindow(list, frame)) + " " +
			       ItemText(list, item, frame) + "\n";
		}
	}
	for (int32 i = 0; i < view->CountChildren(); i++)
		DescribeView(view->ChildAt(i), depth + 1, out);
}

} // namespace

KIT_WINDOW_MAY_BE_GONE std::string DescribeWindow(BWindow* window)
{
	if (window == NULL || !window->Lock())
		return "";
	std::string out =
	    std::string("window \"") + window->Title() + "\" " + FormatRect(window->Frame()) + "\n";
	for (int32 i = 0; i < window->CountChildren(); i++)
		DescribeView(window->ChildAt(i), 1, out);
	window->Unlock();
	return out;
}

KIT_WINDOW_MAY_BE_GONE DisplayWindowID WindowDisplayID(BWindow* window)
{
	if (window == NULL || !window->Lock())
		return -1;
	DisplayWindowID id = WindowPrivate::DisplayID(window);
	window->Unlock();
	return id;
}

} // namespace kit
