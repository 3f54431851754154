import QtQuick
import Quillmar

// One Material icon drawn from its font: `name` is the ligature ("home", "logout").
Text {
    id: icon

    property string name
    property string iconStyle: "filled" // "filled", "outlined" or "round"
    property real size: 24

    text: name
    color: Theme.titleText
    font.family: iconStyle === "outlined" ? "Material Icons Outlined"
                 : iconStyle === "round" ? "Material Icons Round" : "Material Icons"
    font.pixelSize: size
    renderType: Text.QtRendering
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
