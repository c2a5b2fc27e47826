// The program's resources as data: the menu FILEMENU, the dialog templates ABOUTBX, GETTEXT,
// GOTOLINE, PRNTACTV, QVOPTION and SETTINGS, and the icon QUILVAN.
#pragma once

#include "platform/api.h"
#include "resources/qvdlg.h"

extern const ResourceSet kProgramResources;
