import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A short section: icon, title, optional grey line and "Tout voir" over a white box holding its
// first rows, its empty text, or, for the parents' grades, every grade grouped per child.
Column {
    id: section

    // One row of RolePortalScreenState.sections.
    property string title
    property string caption
    property string icon
    property string emptyText
    property string moduleKey
    property bool notesByStudent: false
    property bool empty: true
    property RowListModel entries: null
    property var notes: []
    property var notesView: null
    signal seeAll(string moduleKey)

    objectName: "portalSection"
    spacing: Theme.spacingM

    RowLayout {
        width: section.width
        spacing: Theme.spacingM

        MaterialIcon {
            Layout.alignment: Qt.AlignVCenter
            name: section.icon
            color: Theme.palette.primary
        }

        Column {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "portalSectionTitle"
                width: parent.width
                text: section.title
                color: Theme.titleText
                textStyle: Theme.subtitle
                elide: Text.ElideRight
            }

            AppText {
                visible: text !== ""
                width: parent.width
                text: section.caption
                color: Theme.mutedText
                textStyle: Theme.footnote
                elide: Text.ElideRight
            }
        }

        Button {
            objectName: "portalSeeAll"
            text: "Tout voir"
            flat: true
            onClicked: section.seeAll(section.moduleKey)
        }
    }

    Rectangle {
        width: section.width
        implicitHeight: box.implicitHeight
        height: implicitHeight
        radius: 18
        color: "white"

        Column {
            id: box

            width: parent.width
            topPadding: Theme.spacingXS
            bottomPadding: Theme.spacingXS

            AppText {
                objectName: "portalSectionEmpty"
                visible: section.empty
                x: 14
                width: parent.width - 28
                topPadding: Theme.spacingM
                bottomPadding: Theme.spacingM
                text: section.emptyText
                color: Theme.mutedText
                wrapMode: Text.WordWrap
            }

            PortalParentNotesSection {
                visible: section.notesByStudent && !section.empty
                x: 10
                width: parent.width - 20
                notes: visible ? section.notes : []
                notesView: section.notesView
            }

            Repeater {
                model: section.entries

                Column {
                    id: entry

                    required property int index
                    required property string title
                    required property string subtitle
                    required property string trailing
                    required property bool hasTrailing
                    required property color dotColor
                    required property bool hasDot
                    width: box.width

                    Rectangle {
                        visible: entry.index > 0
                        x: 14
                        width: parent.width - 28
                        height: 1
                        color: "#EEF1F6"
                    }

                    PortalRow {
                        width: parent.width
                        title: entry.title
                        subtitle: entry.subtitle
                        trailing: entry.trailing
                        hasTrailing: entry.hasTrailing
                        dotColor: entry.dotColor
                        hasDot: entry.hasDot
                    }
                }
            }
        }
    }
}
