import QtQuick
import Quillmar

// The product's mark: the application icon with rounded corners and the two-coloured name.
Row {
    id: mark

    property bool onDark: false

    spacing: Theme.spacingL

    RoundedImage {
        objectName: "brandIcon"
        width: 42
        height: 42
        radius: 13
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/quillmar/branding/quillmar-app-icon.png"
        Accessible.role: Accessible.Graphic
        Accessible.name: "Quillmar"
    }

    Text {
        objectName: "brandName"
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.StyledText
        text: "<font color=\"" + (mark.onDark ? "#FFFFFF" : "#18213A") + "\">Quill</font>"
              + "<font color=\"" + (mark.onDark ? "#F3B544" : "#3157D5") + "\">mar</font>"
        font.family: "Roboto"
        font.pixelSize: 22
        font.weight: Font.Black
        // The icon beside it is named "Quillmar" already; this would read its colour markup too.
        Accessible.ignored: true
    }
}
