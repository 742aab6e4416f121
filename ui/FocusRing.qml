import QtQuick

// The keyboard focus ring: 2 px of dc-brand just outside its parent's corners.
// Put it inside the background of the control and bind `visible` to its visualFocus.
Rectangle {
    anchors.fill: parent
    anchors.margins: -2
    radius: (parent && parent.radius !== undefined ? parent.radius : 0) + 2
    color: "transparent"
    border.width: 2
    border.color: Theme.dcBrand
}
