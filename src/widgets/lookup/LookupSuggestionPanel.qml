import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The raised list of suggestions under a picker's text field. It never takes the focus, so the
// field keeps it (and the caret) while the user picks with the pointer.
Popup {
    id: panel

    // The text field the panel hangs under.
    required property Item anchorItem
    // Positions of the suggested options and the text of every option. The positions are a typed
    // list, bound without a fallback: the compiled bindings lose a list of numbers held in a plain
    // var, or chosen by a conditional against an empty array literal, and the panel never opened.
    property list<int> indices
    property var labels: []
    property string iconName: "school"
    property bool wanted: false
    readonly property int rowHeight: 48
    readonly property int count: suggestions.rows.count

    signal picked(int optionIndex)

    LookupSuggestions {
        id: suggestions

        labels: panel.labels
        indices: panel.indices
    }

    parent: anchorItem
    x: 0
    y: anchorItem ? anchorItem.height + 4 : 0
    padding: 0
    topPadding: Theme.spacingXS
    bottomPadding: Theme.spacingXS
    focus: false
    modal: false
    closePolicy: Popup.NoAutoClose
    visible: wanted && count > 0
    Material.elevation: 5
    Material.background: "white"

    // Below the field down to the window's bottom edge, less a margin.
    property real spaceBelow: 480
    function measure() {
        if (!anchorItem || !anchorItem.Window.window)
            return
        var bottom = anchorItem.mapToItem(null, 0, anchorItem.height + 4).y
        spaceBelow = Math.max(rowHeight + topPadding + bottomPadding,
                              anchorItem.Window.window.height - bottom - 12)
    }
    onAboutToShow: measure()

    height: Math.min(count * rowHeight + topPadding + bottomPadding, spaceBelow)

    contentItem: ListView { // qmllint disable deferred-property-id
        objectName: "lookupSuggestions"
        clip: true
        model: suggestions.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        delegate: ItemDelegate {
            id: row

            required property int optionIndex
            required property string label

            objectName: "lookupRow"
            Accessible.name: row.label
            width: ListView.view.width
            height: panel.rowHeight
            focusPolicy: Qt.NoFocus
            leftPadding: Theme.spacing2XL
            rightPadding: Theme.spacing2XL
            onClicked: panel.picked(row.optionIndex)

            contentItem: Row {
                spacing: Theme.spacingXL

                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: panel.iconName
                    iconStyle: "outlined"
                    size: 20
                    color: Theme.palette.primary
                }

                Label {
                    objectName: "lookupRowText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.availableWidth - 34
                    text: row.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Theme.titleText
                    // Read out as the name of the suggestion it draws.
                    Accessible.ignored: true
                }
            }
        }
    }
}
