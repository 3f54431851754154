import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A labelled text field. `validator(text)` returns a message or ""; `formatter(text)` rewrites
// every edit, and the caret stays where the user types. validate() shows the message; reset() clears it and restores the
// text the field started with.
ColumnLayout {
    id: field

    readonly property bool labeledTextField: true
    property string label
    property string hint
    property string leadingIcon
    property Component trailingItem: null
    property alias echoMode: input.echoMode
    property alias text: input.text
    property alias inputMethodHints: input.inputMethodHints
    property alias input: input
    property var validator: null
    property var formatter: null
    property string errorText: ""
    // Texts the field has room for at its preferred width (a picker's options): a dialog, made as
    // wide as its fields need, then shows whichever is chosen in full.
    property var roomFor: []
    signal submitted()

    property string m_initialText

    spacing: Theme.spacingXS

    function validate() {
        var message = typeof validator === "function" ? validator(input.text) : "" // qmllint disable type
        errorText = message ? message : ""
        return errorText === ""
    }

    function reset() {
        errorText = ""
        input.text = m_initialText
    }

    Component.onCompleted: m_initialText = input.text
    // Focusing the field focuses what is typed into, not the column around it.
    onActiveFocusChanged: {
        if (activeFocus)
            input.forceActiveFocus()
    }

    AppText {
        objectName: "fieldLabel"
        visible: field.label !== ""
        text: field.label
        textStyle: Theme.label
        color: Theme.titleText
    }

    FontMetrics {
        id: roomMetrics
        font: input.font
    }

    readonly property real m_roomWidth: {
        var texts = roomFor ? roomFor : []
        var widest = 0
        for (var i = 0; i < texts.length; ++i)
            widest = Math.max(widest, roomMetrics.advanceWidth(String(texts[i])))
        // and the caret after the last character
        return widest > 0 ? Math.ceil(widest) + 4 : 0
    }

    TextField {
        id: input

        objectName: "fieldInput"
        Layout.fillWidth: true
        Layout.preferredWidth: field.m_roomWidth > 0 ? Math.max(implicitWidth, field.m_roomWidth + leftPadding + rightPadding) : -1
        implicitHeight: 56
        placeholderText: field.hint
        leftPadding: field.leadingIcon !== "" ? 48 : 16
        rightPadding: trailing.item ? trailing.width + 16 : 16
        verticalAlignment: TextInput.AlignVCenter
        color: Theme.titleText
        // The label above is a separate item: a screen reader reaching the field alone would
        // otherwise announce only the hint, or nothing. The message below goes with it.
        Accessible.name: field.label !== "" ? field.label : field.hint
        Accessible.description: field.errorText
        // Qt Quick answers an empty name for any item whose passwordEdit flag is set, whatever
        // name it was given, and the field sets that flag on itself in password mode: the password
        // field alone would go unnamed. The reader still learns that the text is hidden, as the
        // accessible state reads the echo mode itself, not this flag.
        Accessible.onPasswordEditChanged: {
            if (Accessible.passwordEdit)
                Accessible.passwordEdit = false
        }

        onTextEdited: {
            if (typeof field.formatter !== "function")
                return
            var formatted = field.formatter(text) // qmllint disable type
            if (formatted === text)
                return
            // After the characters before the caret that the formatter kept: typing in the middle
            // of an amount goes on there, not at its end.
            var kept = field.formatter(text.substring(0, cursorPosition)) // qmllint disable type
            text = formatted
            cursorPosition = Math.min(String(kept).length, text.length)
        }
        onAccepted: field.submitted()

        background: Rectangle {
            radius: Theme.fieldRadius
            color: Theme.fieldFill
            border.width: input.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
            border.color: field.errorText !== "" ? Theme.scheme.error
                          : input.activeFocus ? Theme.palette.primary : Theme.fieldBorder
        }

        MaterialIcon {
            anchors.left: parent.left
            anchors.leftMargin: Theme.spacingXL
            anchors.verticalCenter: parent.verticalCenter
            visible: field.leadingIcon !== ""
            name: field.leadingIcon
            iconStyle: "outlined"
            size: 22
            color: Theme.mutedText
        }

        Loader {
            id: trailing

            anchors.right: parent.right
            anchors.rightMargin: Theme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: field.trailingItem
        }
    }

    AppText {
        objectName: "fieldError"
        Layout.fillWidth: true
        visible: field.errorText !== ""
        text: field.errorText
        wrapMode: Text.Wrap
        textStyle: Theme.footnote
        color: Theme.scheme.error
    }
}
