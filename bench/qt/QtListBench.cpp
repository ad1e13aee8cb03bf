// The same list work as bin/quillmere-bench's editor benchmarks, done by the
// best that Qt 5's widgets offer for a long list of names: a QListView with
// uniform row heights on a QStringListModel, on Qt's offscreen platform. Each
// change is timed until Qt has laid the list out again and painted what it
// changed, as the editor's benchmarks wait for the presented frame. The
// benchmarks carry the editor's names, so that scripts/bench.sh can set
// the two runs side by side.

#include <QApplication>
#include <QKeyEvent>
#include <QListView>
#include <QStringList>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The names EditorSession gives its entries.
QString EntryName(int n)
{
	static const char* const kArtists[] = {"Alder Quartet", "Brass Lantern", "Cold Harbour",
	                                       "Driftwood",     "Ember Lane",    "Fennel"};
	char name[64];
	std::snprintf(name, sizeof(name), "%s - Song %d", kArtists[n % 6], n);
	return QString::fromUtf8(name);
}

QStringList Names(int count, int first = 0)
{
	QStringList names;
	names.reserve(count);
	for (int n = 0; n < count; n++)
		names.append(EntryName(first + n));
	return names;
}

// Lets Qt lay the list out and paint what changed.
void Settle()
{
	QCoreApplication::processEvents();
	QCoreApplication::processEvents();
}

// A list view of the editor's list's size showing `entries` names.
class QtList
{
public:
	explicit QtList(int entries) : fModel(Names(entries))
	{
		fView.setUniformItemSizes(true);
		fView.setModel(&fModel);
		fView.resize(386, 600);
		fView.show();
		Settle();
	}

	QStringListModel& Model() { return fModel; }
	QListView& View() { return fView; }

private:
	QStringListModel fModel;
	QListView fView;
};

} // namespace

// The whole list is read anew from the player's names, which are UTF-8
// (the editor refills after a reorder the same way).
static void BM_Populate(benchmark::State& state)
{
	const int entries = static_cast<int>(state.range(0));
	QtList list(entries);
	std::vector<std::string> host;
	for (const QString& name : Names(entries))
		host.push_back(name.toStdString());
	for (auto _ : state) {
		QStringList names;
		names.reserve(entries);
		for (const std::string& name : host)
			names.append(QString::fromUtf8(name.data(), int(name.size())));
		list.Model().setStringList(names);
		Settle();
	}
}

// N/10 names appended to N.
static void BM_EntriesAdded(benchmark::State& state)
{
	const int entries = static_cast<int>(state.range(0));
	QtList list(entries);
	const QStringList added = Names(entries / 10, entries);
	for (auto _ : state) {
		QStringListModel& model = list.Model();
		model.insertRows(entries, added.size());
		for (int i = 0; i < added.size(); i++)
			model.setData(model.index(entries + i), added[i]);
		Settle();

		state.PauseTiming();
		model.removeRows(entries, added.size());
		Settle();
		state.ResumeTiming();
	}
}

// Every tenth row removed. A string list model has no call that takes out
// scattered rows in one go, and one removeRows per row moves the rest of
// the list each time; the fastest way is to hand it the rows that stay.
static void BM_EntriesRemoved(benchmark::State& state)
{
	const int entries = static_cast<int>(state.range(0));
	QtList list(entries);
	const QStringList all = Names(entries);
	for (auto _ : state) {
		const QStringList shown = list.Model().stringList();
		QStringList kept;
		kept.reserve(shown.size());
		for (int i = 0; i < shown.size(); i++) {
			if (i % 10 != 5)
				kept.append(shown[i]);
		}
		list.Model().setStringList(kept);
		Settle();

		state.PauseTiming();
		list.Model().setStringList(all);
		Settle();
		state.ResumeTiming();
	}
}

// Every tenth row renamed.
static void BM_NamesChanged(benchmark::State& state)
{
	const int entries = static_cast<int>(state.range(0));
	QtList list(entries);
	QStringList names[2];
	for (int i = 5; i < entries; i += 10) {
		names[0].append("Renamed - " + EntryName(i));
		names[1].append(EntryName(i));
	}
	int round = 0;
	for (auto _ : state) {
		QStringListModel& model = list.Model();
		int n = 0;
		for (int i = 5; i < entries; i += 10)
			model.setData(model.index(i), names[round][n++]);
		round = 1 - round;
		Settle();
	}
}

// A letter whose only match is the last row: Qt's keyboard search.
static void BM_HotKeySelect(benchmark::State& state)
{
	const int entries = static_cast<int>(state.range(0));
	QtList list(entries);
	list.Model().setData(list.Model().index(entries - 1), "Zither Finale");
	Settle();
	QListView& view = list.View();
	view.setFocus();
	for (auto _ : state) {
		state.PauseTiming();
		view.setCurrentIndex(list.Model().index(0));
		view.clearSelection();
		Settle();
		// The search goes on from what was typed within the last moment.
		QCoreApplication::sendPostedEvents();
		view.keyboardSearch(QString());
		state.ResumeTiming();

		QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, "z");
		QCoreApplication::sendEvent(&view, &press);
		Settle();

		state.PauseTiming();
		if (view.currentIndex().row() != entries - 1)
			state.SkipWithError("the key did not select the last row");
		state.ResumeTiming();
	}
}

// The whole visible list painted, scrolled to its middle.
static void BM_DrawVisibleList(benchmark::State& state)
{
	const int entries = static_cast<int>(state.range(0));
	QtList list(entries);
	list.View().scrollTo(list.Model().index(entries / 2), QAbstractItemView::PositionAtTop);
	Settle();
	for (auto _ : state)
		list.View().viewport()->repaint();
}

#define QM_QT_BENCHMARK(name)                                                                      \
	BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->UseRealTime()->Unit(        \
	    benchmark::kMillisecond)

QM_QT_BENCHMARK(BM_Populate);
QM_QT_BENCHMARK(BM_EntriesAdded);
QM_QT_BENCHMARK(BM_EntriesRemoved);
QM_QT_BENCHMARK(BM_NamesChanged);
QM_QT_BENCHMARK(BM_HotKeySelect);
QM_QT_BENCHMARK(BM_DrawVisibleList);

int main(int argc, char** argv)
{
	// Drawn into memory, as the editor's benchmarks draw on the headless
	// display.
	qputenv("QT_QPA_PLATFORM", "offscreen");
	QApplication application(argc, argv);
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
