#pragma once
// For the stand-ins that put a GTK widget into a dialog (the page view): the container of a
// Custom control of a dialog shown on GTK, or null when the dialog has no GTK window.

#include <cstdint>

struct _GtkWidget;
class CDialog;

_GtkWidget* MfcGtkCustomControl(const CDialog& dialog, int32_t controlId);
