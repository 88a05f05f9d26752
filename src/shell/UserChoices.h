#pragma once

class QCheckBox;
class QWidget;
class Tfrmsave;

// What the user chose, kept between starts in the user's own settings (never in the
// build settings file): the save root, the two 原图 boxes, the 更多来源 box and the
// collector window's size, place and maximised state. korvane-cli keeps none of it.
namespace UserChoices {

// Gives a new collector window, its save-location window's save root, its two 原图 boxes (dynamic, static)
// and the dynamic page's 更多来源 box the kept choices (a first start keeps its defaults),
// and from then on keeps the save root and the boxes whenever they change.
void restore(QWidget& window, Tfrmsave& saveLocation, QCheckBox* dynamicOriginals, QCheckBox* staticOriginals,
             QCheckBox* dynamicMoreSources);

// Keeps the window's size, place and state; called when it closes.
void storeWindow(const QWidget& window);

// Forgets every kept choice: the next window opens as at a first start.
void forget();

} // namespace UserChoices
