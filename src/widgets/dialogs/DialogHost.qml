import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// Builds the popups that Dialogs opens: centred modal dialogs and modal bottom sheets, both
// dismissed by Escape, the back key or a press outside. Dialogs lets a closed popup and its
// content go (a content still at work outlives its popup).
Item {
    id: host

    // Outer widths of a centred dialog, its frame's padding included, and the room it leaves
    // around itself in a window too small for it.
    readonly property int formWidth: 560
    readonly property int widestForm: 720
    readonly property int windowMargin: 24

    Component.onCompleted: Dialogs.attach(host)

    // The same category as the C++ side of the dialogs: silent unless a developer turns it on.
    LoggingCategory {
        id: dialogLog
        name: "quillmar.dialogs"
        defaultLogLevel: LoggingCategory.Critical
    }

    function openPopup(component, properties, sheet) {
        var source = typeof component === "string" ? Qt.createComponent(component) : component
        if (!source || source.status !== Component.Ready) {
            if (source)
                console.warn(dialogLog, source.errorString())
            return null
        }
        // The content belongs to the host until its popup closes; the popup only shows it.
        var content = source.createObject(host, properties ? properties : {})
        if (!content)
            return null
        var settings = { content: content }
        // What the content needs, read once: the implicit width of a form follows what its fields
        // hold, so a dialog that kept reading it would widen with every keystroke.
        if (!sheet) {
            settings.neededWidth = content.implicitWidth
            settings.fixedWidth = content.fixedWidth === true
            settings.fullWidth = content.fullWidth === true
        }
        var frame = (sheet ? sheetFrame : dialogFrame).createObject(host, settings)
        content.parent = frame.contentItem
        content.width = Qt.binding(function () { return frame.availableWidth })
        content.height = Qt.binding(function () { return frame.availableHeight })
        frame.open()
        return frame
    }

    Component {
        id: dialogFrame

        Popup {
            property Item content: null
            property real neededWidth: 0
            // A content laid out at a size of its own (a calendar) is shown at that size; a form is
            // as wide as its widest field needs, at least a form's standard width and at most the
            // widest a form gets, so that long texts wrap rather than stretch it across the window.
            property bool fixedWidth: false
            // A content may instead ask for the whole width the window gives.
            property bool fullWidth: false
            readonly property real chosenWidth: fullWidth ? host.width
                                                : fixedWidth ? neededWidth + leftPadding + rightPadding
                                                : Math.min(Math.max(neededWidth + leftPadding + rightPadding, host.formWidth),
                                                           host.widestForm)

            parent: Overlay.overlay
            contentHeight: content ? content.implicitHeight : 0
            anchors.centerIn: parent
            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            padding: Theme.spacing4XL
            width: Math.min(chosenWidth, host.width - 2 * host.windowMargin)
            height: Math.min(implicitHeight, host.height - 2 * host.windowMargin)
            Material.elevation: 6
        }
    }

    Component {
        id: sheetFrame

        Popup {
            id: sheet

            property Item content: null

            parent: Overlay.overlay
            contentHeight: content ? content.implicitHeight : 0
            modal: true
            focus: true
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            width: Math.min(host.width, 640)
            height: Math.min(implicitHeight, host.height * 0.9)
            x: (host.width - width) / 2
            y: host.height - height
            topPadding: 28
            leftPadding: Theme.spacing2XL
            rightPadding: Theme.spacing2XL
            bottomPadding: Theme.spacing2XL

            background: Item {
                clip: true

                Rectangle {
                    width: parent.width
                    height: parent.height + 28
                    radius: 28
                    color: sheet.Material.dialogColor
                }

                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 10
                    width: 32
                    height: 4
                    radius: 2
                    color: sheet.Material.hintTextColor
                }
            }

            enter: Transition {
                NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150; easing.type: Easing.OutCubic }
            }
            exit: Transition {
                NumberAnimation { property: "opacity"; to: 0; duration: 120; easing.type: Easing.InCubic }
            }
        }
    }
}
