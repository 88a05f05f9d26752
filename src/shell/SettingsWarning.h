#pragma once
#include <QList>

#include "config/SettingsWarning.h"

class QWidget;

// The settings file's warnings, shown once when the window starts: a red line in the
// status bar ("lblwarning") beside the current path, the whole text as its tooltip.
// Nothing without warnings.
void showSettingsWarnings(QWidget* statusPanel, const QList<SettingsWarning>& warnings);
