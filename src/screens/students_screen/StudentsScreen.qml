import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The establishment's pupils for staff: search, class filter, pages of pupils as a table on wide
// windows and as cards on narrow ones, with registration, creation and the offline journal for
// the roles that may write. Users without the right to read pupil data get the restricted view.
Page {
    id: screen
    objectName: "studentsScreen"
    Accessible.name: "Élèves"

    required property SessionController session

    readonly property bool wide: Breakpoints.reached(Window.width, 900)
    readonly property int sidePadding: wide ? 24 : 16
    readonly property int tableWidth: 720
    readonly property string content: studentsState.content
    readonly property bool rowsShown: content === "table" || content === "cards"

    StudentsScreenState {
        id: studentsState
        objectName: "studentsState"
        session: screen.session
        wide: screen.wide
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    Loader {
        id: contentLoader
        anchors.fill: parent
        sourceComponent: studentsState.canRead ? listComponent : restrictedComponent
    }

    Component {
        id: restrictedComponent

        RestrictedStudentsView {}
    }

    Component {
        id: listComponent

        RefreshableListView {
            id: list
            objectName: "studentsList"

            readonly property real innerWidth: contentWidth - 2 * screen.sidePadding

            onRefresh: function () { return studentsState.load(1) }
            contentWidth: screen.content === "table" ? Math.max(width, screen.tableWidth + 2 * screen.sidePadding) : width
            flickableDirection: contentWidth > width ? Flickable.HorizontalAndVerticalFlick : Flickable.VerticalFlick
            spacing: screen.content === "cards" ? 10 : 0

            model: screen.rowsShown ? studentsState.students : null

            // Tab follows the order of the list's items, and the list makes its footer before
            // the rows it shows: the pager is moved after the last of them, where it is read. An
            // item put back into its parent goes after its siblings; the list places it where it
            // was, as it goes by the item's size, not by its rank.
            property bool movingPager: false
            function keepPagerLast() {
                const items = list.contentItem.children
                const footer = list.footerItem
                if (list.movingPager || !footer || items.length === 0 || items[items.length - 1] === footer)
                    return
                list.movingPager = true
                footer.parent = list
                footer.parent = list.contentItem
                list.movingPager = false
            }

            Connections {
                target: list.contentItem
                function onChildrenChanged() { list.keepPagerLast() }
            }

            header: StudentsListHeader {
                width: list.contentWidth
                viewWidth: list.width
                sidePadding: screen.sidePadding
                tableShown: screen.content === "table"
                listState: studentsState
            }

            delegate: Item {
                id: row

                required property int index
                required property string fullName
                required property string initials
                required property string matricule
                required property string classText
                required property string details

                x: screen.sidePadding
                width: list.innerWidth
                implicitHeight: loader.item ? loader.item.implicitHeight : 0 // qmllint disable type
                height: implicitHeight

                Loader {
                    id: loader
                    width: parent.width
                    sourceComponent: screen.content === "table" ? tableRow : card
                }

                Component {
                    id: tableRow

                    StudentTableRow {
                        fullName: row.fullName
                        matricule: row.matricule
                        classText: row.classText
                        canWrite: studentsState.canWrite
                        last: row.index === studentsState.students.count - 1
                        onRegister: studentsState.registerStudent(row.index)
                    }
                }

                Component {
                    id: card

                    EntranceAnimation {
                        delay: studentsState.entranceDelay(row.index)

                        StudentCard {
                            fullName: row.fullName
                            initials: row.initials
                            details: row.details
                            canWrite: studentsState.canWrite
                            onRegister: studentsState.registerStudent(row.index)
                        }
                    }
                }
            }

            footer: Item {
                width: list.contentWidth
                implicitHeight: pager.visible ? pager.implicitHeight + 32 : 24

                RowLayout {
                    id: pager
                    objectName: "studentsPager"
                    visible: screen.rowsShown && studentsState.showsPager
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 16
                    spacing: Theme.spacingS

                    ToolButton {
                        objectName: "studentsPreviousPage"
                        Accessible.name: "Page précédente"
                        enabled: studentsState.canGoPrevious
                        contentItem: MaterialIcon {
                            name: "chevron_left"
                            color: parent.enabled ? Theme.titleText : Theme.mutedText
                        }
                        onClicked: studentsState.previousPage()
                    }

                    AppText {
                        objectName: "studentsPagerText"
                        text: studentsState.pagerText
                        color: Theme.titleText
                        textStyle: Theme.label
                    }

                    ToolButton {
                        objectName: "studentsNextPage"
                        Accessible.name: "Page suivante"
                        enabled: studentsState.canGoNext
                        contentItem: MaterialIcon {
                            name: "chevron_right"
                            color: parent.enabled ? Theme.titleText : Theme.mutedText
                        }
                        onClicked: studentsState.nextPage()
                    }
                }
            }
        }
    }
}
