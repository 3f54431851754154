import QtQuick
import QtQuick.Layouts
import Quillmar

// The four columns of the pupils table, shared by its header and its rows so that they line up.
RowLayout {
    id: cells

    property bool header: false
    property string nameText
    property string matriculeText
    property string classText
    property Component actionItem: null

    readonly property int sideMargin: 20
    readonly property color textColor: header ? Theme.mutedText : Theme.titleText
    readonly property int textSize: header ? 13 : 14

    spacing: Theme.spacing4XL

    AppText {
        objectName: cells.header ? "" : "studentRowName"
        Layout.leftMargin: cells.sideMargin
        Layout.preferredWidth: 240
        Layout.fillWidth: true
        text: cells.nameText
        color: cells.textColor
        font.pixelSize: cells.textSize
        font.weight: cells.header ? Font.DemiBold : Font.Bold
        elide: Text.ElideRight
    }

    AppText {
        objectName: cells.header ? "" : "studentRowMatricule"
        Layout.preferredWidth: 140
        text: cells.matriculeText
        color: cells.textColor
        font.pixelSize: cells.textSize
        font.weight: cells.header ? Font.DemiBold : Font.Normal
        elide: Text.ElideRight
    }

    AppText {
        objectName: cells.header ? "" : "studentRowClass"
        Layout.preferredWidth: 160
        text: cells.classText
        color: cells.textColor
        font.pixelSize: cells.textSize
        font.weight: cells.header ? Font.DemiBold : Font.Normal
        elide: Text.ElideRight
    }

    Loader {
        Layout.preferredWidth: 72
        Layout.rightMargin: cells.sideMargin
        sourceComponent: cells.actionItem
    }
}
