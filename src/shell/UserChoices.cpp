#include "shell/UserChoices.h"

#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>
#include <QSettings>
#include <QTimer>
#include <QWindow>

#include "settings/Unitsave.h"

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

// A window manager ignores a maximise asked for before the window is first mapped: the
// window opens at its normal geometry and is maximised once it is on the screen, so that
// un-maximising brings that geometry back.
class MaximiseWhenShown : public QObject {
public:
    explicit MaximiseWhenShown(QWidget* window) : QObject(window), m_window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window && event->type() == QEvent::Show && m_window->windowHandle())
            m_window->windowHandle()->installEventFilter(this);
        else if (watched == m_window->windowHandle() && event->type() == QEvent::Expose
                 && m_window->windowHandle()->isExposed()) {
            // Not inside the expose itself, which a platform may deliver from show().
            QTimer::singleShot(0, m_window, [window = m_window] { window->showMaximized(); });
            watched->removeEventFilter(this);
            m_window->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* m_window;
};

} // namespace

namespace UserChoices {

void restore(QWidget& window, Tfrmsave& saveLocation, QCheckBox* dynamicOriginals, QCheckBox* staticOriginals,
             QCheckBox* dynamicMoreSources)
{
    {
        const QSettings settings = store();
        if (settings.contains(kSaveRoot)) saveLocation.setSaveRoot(settings.value(kSaveRoot).toString());
        // Geometry kept on another screen setup is fitted to the screens there are now.
        if (settings.contains(kGeometry) && window.restoreGeometry(settings.value(kGeometry).toByteArray())
            && window.isMaximized()) {
            window.setWindowState(window.windowState() & ~Qt::WindowMaximized);
            new MaximiseWhenShown(&window);
        }
        keepBox(dynamicOriginals, QStringLiteral("dynamicOriginals"), settings);
        keepBox(staticOriginals, QStringLiteral("staticOriginals"), settings);
        keepBox(dynamicMoreSources, QStringLiteral("dynamicMoreSources"), settings);
    }
    QObject::connect(&saveLocation, &Tfrmsave::saveRootChanged, &window,
                     [](const QString& root) { store().setValue(kSaveRoot, root); });
}

void storeWindow(const QWidget& window) { store().setValue(kGeometry, window.saveGeometry()); }

void forget() { store().clear(); }

} // namespace UserChoices
