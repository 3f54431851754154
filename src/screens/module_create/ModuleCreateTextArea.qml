import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A labelled three-line text field that a FormGroup validates and resets like a LabeledTextField.
ColumnLayout {
    id: field

    readonly property bool labeledTextField: true
    property string label
    property string hint
    property alias text: area.text
    property var validator: null
    property string errorText: ""

    property string m_initialText

    spacing: Theme.spacingXS

    function validate() {
        var message = typeof validator === "function" ? validator(area.text) : "" // qmllint disable type
        errorText = message ? message : ""
        return errorText === ""
    }

    function reset() {
        errorText = ""
        area.text = m_initialText
    }

    Component.onCompleted: m_initialText = area.text
    // Focusing the field focuses what is typed into, not the column around it.
    onActiveFocusChanged: {
        if (activeFocus)
            area.forceActiveFocus()
    }

    AppText {
        visible: field.label !== ""
        text: field.label
        // Read out as the name of the field below.
        Accessible.ignored: true
        textStyle: Theme.label
        color: Theme.titleText
    }

    TextArea {
        id: area

        objectName: "fieldInput"
        Layout.fillWidth: true
        // Three lines of text between the paddings.
        Layout.preferredHeight: 3 * Math.ceil(fontMetrics.lineSpacing) + topPadding + bottomPadding
        placeholderText: field.hint
        wrapMode: TextEdit.Wrap
        leftPadding: Theme.spacing2XL
        rightPadding: Theme.spacing2XL
        topPadding: Theme.spacingXL
        bottomPadding: Theme.spacingXL
        color: Theme.titleText
        // The label above is a separate item; the message below goes with the field.
        Accessible.name: field.label !== "" ? field.label : field.hint
        Accessible.description: field.errorText
        Accessible.multiLine: true

        FontMetrics {
            id: fontMetrics
            font: area.font
        }

        background: Rectangle {
            radius: Theme.fieldRadius
            color: Theme.fieldFill
            border.width: area.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
            border.color: field.errorText !== "" ? Theme.scheme.error
                          : area.activeFocus ? Theme.palette.primary : Theme.fieldBorder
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
