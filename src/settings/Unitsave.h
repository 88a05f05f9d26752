#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The save-location window: holds the save root (edtdir) and the size threshold
// (edtdaxiao) for the rest of the program. Readers take the box texts at the moment of
// use. Closing only hides it, so the texts survive until the program ends. Tests and
// tools find its controls by objectName.
class Tfrmsave : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmsave(QWidget* parent = nullptr);

    // The save root as typed or chosen, and the size threshold in KB.
    QString saveRoot() const;
    QString sizeThreshold() const;
    // A save root kept from an earlier start.
    void setSaveRoot(const QString& root);

signals:
    // The save root changed, typed or chosen.
    void saveRootChanged(const QString& root);

public slots:
    void chooseSaveRoot();        // a click on lbl3: the folder chooser
    void confirmSaveLocation();   // btn2 "确定": hides the window

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the chooser opens: the current save root.
    QString chooserStartFolder() const;

    QGroupBox* grp1 = nullptr;
    QLineEdit* edtdir = nullptr;
    QLabel* lbl3 = nullptr;
    QPushButton* btn2 = nullptr;
    QGroupBox* grp3 = nullptr;      // never shown
    QLineEdit* edtdaxiao = nullptr;
    QLabel* lbl1 = nullptr;
};
