import QtQuick
import Quillmar

// One row of a grades report (a NotesReport.Row): a pupil's header, the top of a subject's card
// with its header, a period's header, or one note, the card's last one with the card's bottom. A
// card spans its rows: each draws its slice of the card, so that a list of thousands of notes makes
// only the rows in view. The space above a pupil or a card belongs to its row, none at the top of
// the report.
Item {
    id: row

    required property int index
    required property int kind
    required property string title
    required property string detail
    required property string score
    required property bool first
    required property bool last

    readonly property int gap: index === 0 ? 0
                               : kind === NotesReport.Pupil ? 18
                               : kind === NotesReport.Subject ? Theme.spacingL : 0
    // The card's inner margin, left and right, above its header and below its last note.
    readonly property int inset: 12

    implicitHeight: part.item ? part.item.implicitHeight : 0 // qmllint disable type

    Loader {
        id: part

        width: row.width
        sourceComponent: row.kind === NotesReport.Pupil ? pupilHeader
                         : row.kind === NotesReport.Subject ? cardTop
                         : row.kind === NotesReport.Period ? periodHeader
                         : noteLine
    }

    // The slice of the card behind a row: the card's rectangle drawn past the slice's ends that are
    // not the card's own, and cut there, so that its rows join into one rounded card.
    component CardSlice: Item {
        id: slice

        // Whether the card's top or bottom edge lies in this slice.
        property bool opensCard: false
        property bool closesCard: false

        clip: true

        Rectangle {
            readonly property real overhang: radius + border.width

            y: slice.opensCard ? 0 : -overhang
            width: slice.width
            height: slice.height + (slice.opensCard ? 0 : overhang) + (slice.closesCard ? 0 : overhang)
            radius: 20
            color: "white"
            border.width: 1
            border.color: Theme.fieldBorder
        }
    }

    Component {
        id: pupilHeader

        Item {
            implicitHeight: row.gap + box.height

            Rectangle {
                id: box

                objectName: "studentNotesHeader"
                y: row.gap
                width: parent.width
                height: 72
                radius: 20
                color: Theme.palette.deep

                Rectangle {
                    id: avatar

                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing2XL
                    anchors.verticalCenter: parent.verticalCenter
                    width: 42
                    height: 42
                    radius: 21
                    color: Theme.palette.accent

                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "school"
                        size: 22
                        color: "white"
                    }
                }

                Column {
                    anchors.left: avatar.right
                    anchors.leftMargin: Theme.spacingXL
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacing2XL
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    AppText {
                        objectName: "studentNotesName"
                        width: parent.width
                        text: row.title
                        color: "white"
                        elide: Text.ElideRight
                        textStyle: Theme.subtitle
                    }

                    AppText {
                        objectName: "studentNotesSummary"
                        width: parent.width
                        text: row.detail
                        color: Theme.palette.light
                        elide: Text.ElideRight
                        textStyle: Theme.caption
                    }
                }
            }
        }
    }

    Component {
        id: cardTop

        Item {
            implicitHeight: row.gap + row.inset + box.height

            CardSlice {
                y: row.gap
                width: parent.width
                height: parent.height - row.gap
                opensCard: true
            }

            Rectangle {
                id: box

                objectName: "subjectNotesHeader"
                x: row.inset
                y: row.gap + row.inset
                width: parent.width - 2 * row.inset
                height: 60
                radius: 14
                color: Theme.palette.soft

                Rectangle {
                    id: tile

                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    width: 36
                    height: 36
                    radius: 10
                    color: Theme.palette.primary

                    MaterialIcon {
                        anchors.centerIn: parent
                        name: "menu_book"
                        size: 20
                        color: "white"
                    }
                }

                Column {
                    anchors.left: tile.right
                    anchors.leftMargin: Theme.spacingL
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.spacingL
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.spacing3XS

                    AppText {
                        objectName: "subjectNotesName"
                        width: parent.width
                        text: row.title
                        color: Theme.palette.deep
                        elide: Text.ElideRight
                        textStyle: Theme.lead
                        font.weight: Font.Bold
                    }

                    AppText {
                        objectName: "subjectNotesSummary"
                        width: parent.width
                        text: row.detail
                        color: Theme.mutedText
                        elide: Text.ElideRight
                        textStyle: Theme.footnote
                    }
                }
            }
        }
    }

    Component {
        id: periodHeader

        Item {
            // The card's spacing, then for a later period a line and the spacing again.
            implicitHeight: Theme.spacingS + (row.first ? 0 : 1 + Theme.spacingS) + heading.height

            CardSlice {
                anchors.fill: parent
            }

            Rectangle {
                visible: !row.first
                x: row.inset
                y: Theme.spacingS
                width: parent.width - 2 * row.inset
                height: 1
                color: Theme.fieldBorder
            }

            Item {
                id: heading

                x: row.inset
                y: parent.height - height
                width: parent.width - 2 * row.inset
                height: 32

                MaterialIcon {
                    id: calendar

                    anchors.left: parent.left
                    anchors.leftMargin: Theme.spacing2XS
                    anchors.verticalCenter: parent.verticalCenter
                    name: "calendar_month"
                    iconStyle: "outlined"
                    size: 18
                    color: Theme.palette.primary
                }

                AppText {
                    objectName: "periodNotesLabel"
                    anchors.left: calendar.right
                    anchors.leftMargin: Theme.spacingS
                    anchors.right: pill.left
                    anchors.rightMargin: Theme.spacingS
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.title
                    color: Theme.titleText
                    elide: Text.ElideRight
                    textStyle: Theme.label
                }

                Rectangle {
                    id: pill

                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.max(28, countText.implicitWidth + 16)
                    height: 24
                    radius: 12
                    color: Theme.palette.container

                    AppText {
                        id: countText

                        objectName: "periodNotesCount"
                        anchors.centerIn: parent
                        text: row.detail
                        color: Theme.palette.onContainer
                        textStyle: Theme.footnote
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }

    Component {
        id: noteLine

        Item {
            implicitHeight: Theme.spacing2XS + (row.first ? 0 : 1) + content.implicitHeight + (row.last ? row.inset : 0)

            // The card's bottom edge closes its last note's slice rather than a slice of its own:
            // with the note, the slice is taller than the corners' radius, so they are drawn whole.
            CardSlice {
                anchors.fill: parent
                closesCard: row.last
            }

            Rectangle {
                visible: !row.first
                x: row.inset + 4
                y: Theme.spacing2XS
                width: parent.width - 2 * (row.inset + 4)
                height: 1
                color: Theme.fieldBorder
            }

            NoteRow {
                id: content

                x: row.inset
                y: Theme.spacing2XS + (row.first ? 0 : 1)
                width: parent.width - 2 * row.inset
                type: row.title
                date: row.detail
                score: row.score
            }
        }
    }
}
