/*
 * Builds the save-location dialog at fixed pixel positions: a box holding the save root, a bold
 * underlined label that opens a folder chooser, and a button that hides the window. A click on the
 * label reaches chooseSaveRoot through the dialog's event filter. Every change of the box's text
 * is re-emitted as saveRootChanged.
 */
#include "settings/Unitsave.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "files/FileHelpers.h"
#include "files/SaveRoot.h"
#include "settings/DigitBox.h"

Tfrmsave::Tfrmsave(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmsave"));
    setWindowTitle(QStringLiteral("保存位置"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    setModal(false);
    setFixedSize(449, 177);

    grp1 = new QGroupBox(QStringLiteral("点击更改保存路径"), this);
    grp1->setObjectName(QStringLiteral("grp1"));
    grp1->setGeometry(20, 24, 409, 73);

    // Starts with defaultSaveRoot(); setSaveRoot can replace it later.
    edtdir = new QLineEdit(defaultSaveRoot(), grp1);
    edtdir->setObjectName(QStringLiteral("edtdir"));
    edtdir->setGeometry(20, 34, 322, 24);

    lbl3 = new QLabel(QStringLiteral("更改"), grp1);
    lbl3->setObjectName(QStringLiteral("lbl3"));
    lbl3->setGeometry(349, 36, 40, 20);
    lbl3->setCursor(Qt::PointingHandCursor);
    QFont link = lbl3->font();
    link.setBold(true);
    link.setUnderline(true);
    lbl3->setFont(link);
    lbl3->setForegroundRole(QPalette::Highlight);
    // A QLabel has no clicked signal, so the dialog watches its mouse events instead.
    lbl3->installEventFilter(this);

    btn2 = new QPushButton(QStringLiteral("确定"), this);
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->setGeometry(172, 120, 106, 33);
    // Not auto-default, so the button is not made the default that Enter presses.
    btn2->setAutoDefault(false);
    connect(btn2, &QPushButton::clicked, this, &Tfrmsave::confirmSaveLocation);

    // The threshold's group is never shown: the value stays "50" for the whole run.
    grp3 = new QGroupBox(QStringLiteral("过滤图大小"), this);
    grp3->setObjectName(QStringLiteral("grp3"));
    grp3->setGeometry(20, 200, 200, 70);
    grp3->hide();
    edtdaxiao = new QLineEdit(QStringLiteral("50"), grp3);
    edtdaxiao->setObjectName(QStringLiteral("edtdaxiao"));
    // Wide enough for five digits in any font, its unit label following it.
    edtdaxiao->setGeometry(16, 32, qMax(71, widthForDigits(edtdaxiao, 5)), 24);
    lbl1 = new QLabel(QStringLiteral("KB"), grp3);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    // Placed 9 pixels after the box's right edge, so it moves with a widened box.
    lbl1->move(edtdaxiao->geometry().right() + 9, 36);

    // Signal to signal: every text change, whether typed, chosen or set, is re-emitted.
    connect(edtdir, &QLineEdit::textChanged, this, &Tfrmsave::saveRootChanged);
}

QString Tfrmsave::saveRoot() const { return edtdir->text(); }

QString Tfrmsave::sizeThreshold() const { return edtdaxiao->text(); }

void Tfrmsave::setSaveRoot(const QString& root) { edtdir->setText(root); }

void Tfrmsave::chooseSaveRoot()
{
    const QString path = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择要保存的位置！"),
                                                           chooserStartFolder(), QFileDialog::ShowDirsOnly);
    if (path.isEmpty()) return;   // cancelled: the save root stays as it was
    // Choosing "D:/pics" stores "D:/pics/", so a chosen root ends in a slash.
    edtdir->setText(path + QLatin1Char('/'));
}

QString Tfrmsave::chooserStartFolder() const
{
    // A typed root may not exist yet: the nearest folder above it that does.
    const QString folder = nearestExistingFolder(edtdir->text().trimmed());
    // When no existing folder is found above the typed text, the chooser opens in the home folder.
    return folder.isEmpty() ? QDir::homePath() : folder;
}

void Tfrmsave::confirmSaveLocation() { hide(); }

bool Tfrmsave::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbl3 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        chooseSaveRoot();
        // Returning true consumes the release, so the label gets no further handling of it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
