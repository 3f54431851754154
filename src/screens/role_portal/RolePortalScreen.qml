import QtQuick
import QtQuick.Controls
import Quillmar

// The portal of parents, pupils and teachers: header, child selector, then the error card, the
// first load's spinner, or the counters, quick links and short sections. Always pullable.
Item {
    id: screen

    required property SessionController session

    objectName: "rolePortalScreen"

    RolePortalScreenState {
        id: portal
        objectName: "rolePortalState"
        session: screen.session
    }

    RefreshableListView {
        id: list
        objectName: "rolePortalList"
        anchors.fill: parent
        model: 1
        Component.onCompleted: list.onRefresh = function () { return portal.load() }

        delegate: Column {
            id: content

            x: 20
            width: list.width - 2 * x
            topPadding: Theme.spacingS
            bottomPadding: 32
            spacing: 18

            EntranceAnimation {
                width: content.width
                height: implicitHeight
                delay: 0

                PortalHeader {
                    title: portal.header.title || ""
                    text: portal.header.text || ""
                    iconName: portal.header.icon || ""
                }
            }

            Loader {
                width: content.width
                active: portal.showSelector
                visible: active

                sourceComponent: EntranceAnimation {
                    height: implicitHeight
                    delay: 65

                    PortalStudentSelector {
                        objectName: "portalStudentSelector"
                        students: portal.students
                        selectedId: portal.selectedStudentId
                        onChosen: function (studentId) { portal.selectStudent(studentId) }
                    }
                }
            }

            PortalErrorCard {
                width: content.width
                visible: portal.body === "error"
                message: portal.error
                onRetry: portal.retry()
            }

            Item {
                objectName: "portalSpinner"
                width: content.width
                height: 96
                visible: portal.body === "spinner"

                CircularProgress {
                    anchors.centerIn: parent
                    strokeWidth: 3
                    color: Theme.palette.primary
                    running: parent.visible
                }
            }

            Loader {
                objectName: "portalContent"
                width: content.width
                active: portal.body === "content"
                visible: active

                sourceComponent: Column {
                    spacing: 18

                    // Built again for another pupil, so that its entrance plays again.
                    Repeater {
                        model: [portal.shownStudentKey]

                        EntranceAnimation {
                            width: content.width
                            height: implicitHeight
                            delay: 65

                            PortalOverviewGrid {
                                objectName: "portalOverview"
                                counters: portal.counters
                                tileAspect: portal.overviewTileAspect(width)
                            }
                        }
                    }

                    EntranceAnimation {
                        width: content.width
                        height: implicitHeight
                        delay: 130

                        PortalQuickLinks {
                            objectName: "portalQuickLinks"
                            model: portal.quickLinks
                            onOpen: function (moduleKey) { portal.openModule(moduleKey) }
                        }
                    }

                    Repeater {
                        model: portal.sections

                        EntranceAnimation {
                            id: sectionEntrance

                            required delay
                            required property string title
                            required property string caption
                            required property string icon
                            required property string emptyText
                            required property string moduleKey
                            required property bool notesByStudent
                            required property bool empty
                            required property RowListModel entries
                            width: content.width
                            height: implicitHeight

                            PortalSection {
                                title: sectionEntrance.title
                                caption: sectionEntrance.caption
                                icon: sectionEntrance.icon
                                emptyText: sectionEntrance.emptyText
                                moduleKey: sectionEntrance.moduleKey
                                notesByStudent: sectionEntrance.notesByStudent
                                empty: sectionEntrance.empty
                                entries: sectionEntrance.entries
                                notes: portal.notes
                                notesView: portal.notesView
                                onSeeAll: function (moduleKey) { portal.openModule(moduleKey) }
                            }
                        }
                    }
                }
            }
        }
    }
}
