#pragma once
// How each marketplace's page looks in the collector window, kept apart from its rules.
#include <QString>

// A marketplace's page in the collector window. Control names are the controls'
// objectNames, by which tests and accessibility tools find them.
struct MarketWindowPage {
    QString node;               // its child node in the function tree
    QString page;               // the page in the upper page control
    QString tab;                // the page's tab caption (never shown)
    QString pageBefore{};       // key of the marketplace whose page this one's precedes; empty: list order
    QString button;             // the start button
    QString caption;
    QString mark;               // the character on the button's picture
    quint32 markColour = 0;     // and its colour, as ARGB
    QString mainBox;            // "主图", checked at start
    QString descBox;            // "描述", unchecked at start
    bool descEnabled = true;
    QString label;              // the title label
    QString labelText;          // its starting text
    QString memo;               // the address memo
    QString sample{};           // its starting content
};

// The page of the marketplace whose rule key is `key`: its row of the table, or, for a
// marketplace without one, a page named after the key.
MarketWindowPage marketWindowPage(const QString& key);
