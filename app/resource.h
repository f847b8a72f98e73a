// Resource IDs.
#pragma once

#define IDD_TALLYVANE_DIALOG 102
#define IDR_MAINFRAME 128
