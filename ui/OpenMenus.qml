pragma Singleton

import QtQml

// How many menus are open in the window (each menu counts itself while shown). Tooltips
// draw nothing meanwhile: they would cover the menu's entries.
QtObject {
    property int count: 0
}
