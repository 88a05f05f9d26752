#pragma once
// Small construction helpers for the collector window's builders. Internal to the shell.
#include <QLabel>
#include <QString>
#include <QWidget>
#include <utility>

// The collector window's regions, in pixels, at the size it opens with.
namespace Regions {
constexpr int clientWidth = 846;
constexpr int clientHeight = 597;
constexpr int statusHeight = 31;   // status bar along the bottom
constexpr int listWidth = 154;     // function list on the left
constexpr int upperHeight = 188;   // upper page control
} // namespace Regions

// A new control whose objectName is its member name.
template <typename W, typename... Args>
W* make(const QString& name, Args&&... args)
{
    W* widget = new W(std::forward<Args>(args)...);
    widget->setObjectName(name);
    return widget;
}

// Hint texts are kept with their controls, but no tooltip shows them.
inline void setHint(QWidget* widget, const QString& hint) { widget->setProperty("hint", hint); }
inline QString hintOf(const QWidget* widget) { return widget->property("hint").toString(); }

// Puts `box` into the blank stretch of `label`'s caption, right after `before`, so that
// the label reads as a sentence with the box in it.
void placeInGap(QLabel* label, QWidget* box, const QString& before, int blanks);
