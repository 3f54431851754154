import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A time picker opened through Dialogs: completes with {hour, minute} (24-hour clock), or is
// dismissed when cancelled. `initialTime` is a Date or {hour, minute}.
ColumnLayout {
    id: picker

    property var initialTime: new Date()
    readonly property int hour: (hours.currentIndex % 12) + (meridiem.currentIndex === 1 ? 12 : 0)
    readonly property int minute: minutes.currentIndex

    spacing: Theme.spacingL
    implicitWidth: 328
    // Read by the dialog host: a calendar keeps its own width instead of a form's.
    readonly property bool fixedWidth: true

    Component.onCompleted: {
        var h = 0
        var m = 0
        if (initialTime instanceof Date) {
            h = initialTime.getHours()
            m = initialTime.getMinutes()
        } else if (initialTime) {
            h = initialTime.hour || 0
            m = initialTime.minute || 0
        }
        hours.currentIndex = h % 12
        minutes.currentIndex = m
        meridiem.currentIndex = h >= 12 ? 1 : 0
    }

    AppText {
        text: "Select time"
        textStyle: Theme.footnote
        font.weight: Font.Medium
        color: Theme.mutedText
    }

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: Theme.spacingS

        Tumbler {
            id: hours

            objectName: "hourTumbler"
            model: 12
            visibleItemCount: 3
            delegate: Label {
                required property int index
                text: index === 0 ? "12" : String(index)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 28
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
            }
        }

        AppText {
            text: ":"
            font.pixelSize: 28
        }

        Tumbler {
            id: minutes

            objectName: "minuteTumbler"
            model: 60
            visibleItemCount: 3
            delegate: Label {
                required property int index
                text: index < 10 ? "0" + index : String(index)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 28
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
            }
        }

        Tumbler {
            id: meridiem

            objectName: "meridiemTumbler"
            model: ["AM", "PM"]
            visibleItemCount: 3
            wrap: false
            delegate: Label {
                // Tumbler's attached properties look the delegate's index up; without it they warn.
                required property int index
                required property string modelData
                text: modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: 20
                opacity: 1.0 - Math.abs(Tumbler.displacement) / 2
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "cancelButton"
            text: "Cancel"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "okButton"
            text: "OK"
            flat: true
            onClicked: Dialogs.close({ hour: picker.hour, minute: picker.minute })
        }
    }
}
