import QtQuick
import Zarimok.App

// A row of 18 bars rising and falling one after another: decoration only. The bars stand
// still while `running` is false.
WaveBars {
    opacity: 0.55
    Accessible.ignored: true
}
