import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A short section: icon, title, optional grey line and "Tout voir" over a white box holding its
// first rows, its empty text, or, for the parents' grades, every grade grouped per child.
Column {
    id: section

    // One entry of RolePortalScreenState.sections.
    property var model: ({})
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
            name: section.model.icon || ""
            color: Theme.palette.primary
        }

        Column {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "portalSectionTitle"
                width: parent.width
                text: section.model.title || ""
                color: Theme.titleText
                textStyle: Theme.subtitle
                elide: Text.ElideRight
            }

            AppText {
                visible: text !== ""
                width: parent.width
                text: section.model.caption || ""
                color: Theme.mutedText
                textStyle: Theme.footnote
                elide: Text.ElideRight
            }
        }

        Button {
            objectName: "portalSeeAll"
            text: "Tout voir"
            flat: true
            onClicked: section.seeAll(section.model.moduleKey)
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
                visible: section.model.empty === true
                x: 14
                width: parent.width - 28
                topPadding: Theme.spacingM
                bottomPadding: Theme.spacingM
                text: section.model.emptyText || ""
                color: Theme.mutedText
                wrapMode: Text.WordWrap
            }

            PortalParentNotesSection {
                visible: section.model.notesByStudent === true && section.model.empty !== true
                x: 10
                width: parent.width - 20
                notes: visible ? section.notes : []
                notesView: section.notesView
            }

            Repeater {
                model: section.model.rows ? section.model.rows.length : 0

                Column {
                    id: entry

                    required property int index
                    readonly property var row: section.model.rows[index]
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
                        title: entry.row ? entry.row.title : ""
                        subtitle: entry.row ? entry.row.subtitle : ""
                        trailing: entry.row ? entry.row.trailing : ""
                        hasTrailing: entry.row ? entry.row.hasTrailing : false
                        dotColor: entry.row ? entry.row.dot : "transparent"
                        hasDot: entry.row ? entry.row.hasDot : false
                    }
                }
            }
        }
    }
}
