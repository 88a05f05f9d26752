#include "UserChoices.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSettings>

#include "Unitsave.h"
#include "Unitzurn.h"

namespace {

// The user's config folder + "Korvane/window.ini", beside the build settings file.
QSettings store()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Korvane"),
                     QStringLiteral("window"));
}

const QString kSaveRoot = QStringLiteral("saveRoot");
const QString kGeometry = QStringLiteral("geometry");

// A box that starts as it was left, and is kept whenever it changes.
void keepBox(QCheckBox* box, const QString& key, const QSettings& settings)
{
    if (settings.contains(key)) box->setChecked(settings.value(key).toBool());
    QObject::connect(box, &QCheckBox::toggled, box, [key](bool on) { store().setValue(key, on); });
}

} // namespace

namespace UserChoices {

void restore(Tfrmzurn& window)
{
    QLineEdit* edtdir = window.frmsave()->edtdir;
    {
        const QSettings settings = store();
        if (settings.contains(kSaveRoot)) edtdir->setText(settings.value(kSaveRoot).toString());
        // Geometry kept on another screen setup is fitted to the screens there are now.
        if (settings.contains(kGeometry)) window.restoreGeometry(settings.value(kGeometry).toByteArray());
        keepBox(window.chkdtyuantu, QStringLiteral("dynamicOriginals"), settings);
        keepBox(window.chkjtyuantu, QStringLiteral("staticOriginals"), settings);
    }
    QObject::connect(edtdir, &QLineEdit::textChanged, &window,
                     [](const QString& root) { store().setValue(kSaveRoot, root); });
}

void storeWindow(const Tfrmzurn& window) { store().setValue(kGeometry, window.saveGeometry()); }

void forget() { store().clear(); }

} // namespace UserChoices
