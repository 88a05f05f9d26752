#pragma once
#include <QDialog>

class QLineEdit;

// The save-location window (placeholder until the window work lands).
class Tfrmsave : public QDialog {
    Q_OBJECT
public:
    explicit Tfrmsave(QWidget* parent = nullptr);
    QLineEdit* edtdir = nullptr;
    QLineEdit* edtdaxiao = nullptr;
};
