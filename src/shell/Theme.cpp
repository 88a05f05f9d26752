/*
 * Sets the application's look: the Fusion style, a blue palette, a 12-pixel font from a family
 * with Chinese glyphs, and a style sheet keyed on a "role" property and a few widget types. It
 * also maps Windows code-page numbers to encoding names that web engines accept. When Fusion
 * cannot be created, an error box shows and nothing else is changed: style, palette, font and
 * sheet all stay as they were.
 */
#include "shell/Theme.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

#include "shell/MessageBoxes.h"

namespace {

const char* const kStyleName = "Fusion";

QPalette sapphirePalette()
{
    const QColor sapphire(0x0f, 0x52, 0xba);
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xe6, 0xed, 0xf8));
    p.setColor(QPalette::WindowText, QColor(0x10, 0x1c, 0x33));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf1, 0xf5, 0xfc));
    p.setColor(QPalette::Text, QColor(0x10, 0x1c, 0x33));
    p.setColor(QPalette::Button, QColor(0xd5, 0xe1, 0xf5));
    p.setColor(QPalette::ButtonText, QColor(0x0b, 0x2a, 0x5c));
    p.setColor(QPalette::Highlight, sapphire);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, sapphire);
    p.setColor(QPalette::Light, QColor(0xf7, 0xfa, 0xff));
    p.setColor(QPalette::Midlight, QColor(0xc3, 0xd3, 0xee));
    p.setColor(QPalette::Mid, QColor(0x8f, 0xa8, 0xd3));
    p.setColor(QPalette::Dark, QColor(0x4a, 0x68, 0xa0));
    p.setColor(QPalette::Shadow, QColor(0x1e, 0x2e, 0x4c));
    p.setColor(QPalette::ToolTipBase, QColor(0xff, 0xff, 0xe1));
    p.setColor(QPalette::ToolTipText, Qt::black);
    p.setColor(QPalette::PlaceholderText, QColor(0x7a, 0x88, 0xa3));
    // Only these three text roles get a disabled colour of their own; every other role keeps the
    // same colour in all colour groups.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x90, 0x9a, 0xab));
    return p;
}

// Headings and bars in sapphire tones; everything else from the palette.
const char* const kStyleSheet = R"(
QLabel[role="heading"] { background: #0f52ba; color: white; font-weight: bold; }
QWidget[role="bar"] { background: #d5e1f5; }
QLabel[role="note"] { color: #0b3d8c; }
QMenuBar { background: #0f52ba; color: white; }
QMenuBar::item { padding: 4px 12px; background: transparent; }
QMenuBar::item:selected { background: #3d7be0; }
QTabBar::tab:selected { color: #0f52ba; font-weight: bold; }
QTreeView::item:hover { background: #dbe7fb; }
QTreeView::item:selected { background: #0f52ba; color: white; }
)";

} // namespace

// Tries the four named families in order first, so a preferred one wins however the system orders
// its list. Otherwise it takes the first Simplified Chinese family whose name lacks "Serif", and
// the first Chinese family of all when every one has it.
QString chineseFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const char* wanted : {"Noto Sans CJK SC", "WenQuanYi Micro Hei", "Noto Sans SC", "Source Han Sans SC"})
        if (families.contains(QString::fromLatin1(wanted))) return QString::fromLatin1(wanted);
    const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& family : chinese)
        if (!family.contains(QLatin1String("Serif"))) return family;
    // Empty only when the system lists no Simplified Chinese family; applyTheme then keeps the
    // default font's family.
    return chinese.isEmpty() ? QString() : chinese.first();
}

void applyTheme(QApplication& app)
{
    QStyle* style = QStyleFactory::create(QString::fromLatin1(kStyleName));
    // QStyleFactory returns null for a style name this Qt build does not provide.
    if (!style) {
        showMessageBox(nullptr, QMessageBox::Critical, QApplication::applicationName(),
                       QStringLiteral("The style \"%1\" cannot be applied.").arg(QLatin1String(kStyleName)));
        return;
    }
    // QApplication takes ownership of the style object made above.
    QApplication::setStyle(style);
    QApplication::setPalette(sapphirePalette());

    QFont font = QApplication::font();
    const QString family = chineseFamily();
    if (!family.isEmpty()) font.setFamily(family);
    // A pixel size replaces whatever point size the default font carried, so every widget starts
    // from the same 12-pixel text.
    font.setPixelSize(12);
    QApplication::setFont(font);
    // The sheet is set last and overrides the palette only for the selectors it names.
    app.setStyleSheet(QString::fromLatin1(kStyleSheet));
}

// Any code page not listed, including 0 or a negative number, falls back to "GBK", the same name
// as 936; for example 65001 gives "UTF-8" and 1252 gives "windows-1252".
const char* webEncodingName(int codePage)
{
    switch (codePage) {
    case 936: return "GBK";
    case 54936: return "GB18030";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "EUC-KR";
    case 874: return "windows-874";
    case 65001: return "UTF-8";
    case 1250: return "windows-1250";
    case 1251: return "windows-1251";
    case 1252: return "windows-1252";
    case 1253: return "windows-1253";
    case 1254: return "windows-1254";
    case 1255: return "windows-1255";
    case 1256: return "windows-1256";
    case 1257: return "windows-1257";
    case 1258: return "windows-1258";
    default: return "GBK";
    }
}
