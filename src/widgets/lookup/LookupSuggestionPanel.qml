import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The raised list of suggestions under, or over, a picker's text field. It never takes the focus,
// so the field keeps it (and the caret) while the user picks with the pointer, or from the field
// with the keyboard: Down and Up through the suggestions, Enter to pick, Escape to close.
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
    // The suggestion the keyboard highlights; -1 while none is.
    readonly property int currentRow: keys.current
    // The width the panel takes when the window has room for it.
    property real preferredWidth: 340

    signal picked(int optionIndex)
    // Escape from the field while the panel is shown.
    signal dismissed()

    LookupSuggestions {
        id: suggestions

        labels: panel.labels
        indices: panel.indices
    }

    SuggestionKeys {
        id: keys

        field: panel.anchorItem
        active: panel.visible
        count: panel.count
        onChosen: function (row) {
            const optionIndex = suggestions.optionIndexAt(row)
            if (optionIndex >= 0)
                panel.picked(optionIndex)
        }
        onDismissed: panel.dismissed()
    }

    // Another query lists other suggestions: the highlight does not carry over to whatever row
    // now stands where it was.
    onIndicesChanged: keys.current = -1

    parent: anchorItem
    padding: 0
    topPadding: Theme.spacingXS
    bottomPadding: Theme.spacingXS
    focus: false
    modal: false
    closePolicy: Popup.NoAutoClose
    visible: wanted && count > 0
    Material.elevation: 5
    Material.background: "white"

    // Where the field lies in its window, measured as the panel opens and whenever its rows or the
    // window change. The panel hangs below the field, or above it when the rows do not fit below
    // and there is more room above, and shrinks to the room it has: it never runs past the window.
    readonly property int windowMargin: 12
    readonly property int gap: 4
    property real anchorLeft: 0
    property real windowWidth: preferredWidth + 2 * windowMargin
    property real spaceBelow: 480
    property real spaceAbove: 0
    function measure() {
        var window = anchorItem ? anchorItem.Window.window : null
        if (!window)
            return
        // Positions added up rather than mapped: a dialog still growing in from its centre would
        // give the place the field passes through, not the one it settles at.
        var left = 0
        var top = 0
        // Compared with null, not taken as a truth value: the compiled bindings of this Qt read
        // the window's root item's parent (null) as an item and crash.
        for (var item = anchorItem; item !== null; item = item.parent) {
            left += item.x
            top += item.y
        }
        anchorLeft = left
        windowWidth = window.width
        spaceBelow = window.height - top - anchorItem.height - gap - windowMargin
        spaceAbove = top - gap - windowMargin
    }
    onAboutToShow: measure()
    onCountChanged: if (visible) measure()

    Connections {
        target: panel.anchorItem ? panel.anchorItem.Window.window : null
        function onWidthChanged() { panel.measure() }
        function onHeightChanged() { panel.measure() }
    }

    readonly property real rowsHeight: count * rowHeight + topPadding + bottomPadding
    readonly property bool above: rowsHeight > spaceBelow && spaceAbove > spaceBelow
    // At least one row, even in a window too short for it.
    height: Math.max(Math.min(rowsHeight, above ? spaceAbove : spaceBelow),
                     Math.min(rowsHeight, rowHeight + topPadding + bottomPadding))
    width: Math.max(0, Math.min(preferredWidth, windowWidth - 2 * windowMargin))
    // Aligned with the field's left edge, moved left only as far as the window's right edge asks.
    x: Math.max(Math.min(0, windowWidth - windowMargin - anchorLeft - width), Math.min(0, windowMargin - anchorLeft))
    y: above ? -height - gap : (anchorItem ? anchorItem.height + gap : 0)

    contentItem: ListView { // qmllint disable deferred-property-id
        objectName: "lookupSuggestions"
        Accessible.role: Accessible.List
        Accessible.name: "Suggestions"
        clip: true
        model: suggestions.rows
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}

        delegate: ItemDelegate {
            id: row

            required property int index
            required property int optionIndex
            required property string label

            objectName: "lookupRow"
            Accessible.name: row.label
            Accessible.selectable: true
            Accessible.selected: row.index === panel.currentRow
            highlighted: row.index === panel.currentRow
            // Scrolled to when the keyboard reaches it below or above the panel's edge.
            onHighlightedChanged: if (row.highlighted) row.ListView.view.positionViewAtIndex(row.index, ListView.Contain)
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
