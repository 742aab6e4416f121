import QtQuick

// Placeholder for the root view until sign-in lands.
Rectangle {
    color: "#313338"
}
