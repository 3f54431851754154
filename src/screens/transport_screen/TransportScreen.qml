import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The school-transport page: a banner for the profile the server gave, the network's
// configuration and counts for managers, the pupils' assignments and the recent trips with their
// passengers. Pulled down, the page reloads.
Page {
    id: screen
    objectName: "transportScreen"

    required property SessionController session

    TransportScreenState {
        id: transport
        objectName: "transportState"
        session: screen.session
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "transportBack"
            }

            AppText {
                objectName: "transportTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Transport scolaire"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent

        RefreshableListView {
            id: list
            objectName: "transportList"

            readonly property real innerWidth: width - 32

            onRefresh: function () { return transport.load() }
            spacing: Theme.spacingL
            model: transport.showsSpinner ? null : transport.trips

            header: Column {
                x: 16
                width: list.innerWidth
                topPadding: Theme.spacingL
                bottomPadding: Theme.spacingL
                spacing: Theme.spacing2XL

                Rectangle {
                    objectName: "transportBanner"
                    width: parent.width
                    implicitHeight: bannerRow.implicitHeight + 32
                    radius: 18
                    color: Theme.scheme.primaryContainer

                    RowLayout {
                        id: bannerRow
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.margins: Theme.spacing2XL
                        spacing: Theme.spacingL

                        MaterialIcon {
                            name: "shield"
                            color: Theme.scheme.onPrimaryContainer
                        }

                        AppText {
                            objectName: "transportBannerText"
                            Layout.fillWidth: true
                            text: transport.bannerText
                            wrapMode: Text.Wrap
                            color: Theme.scheme.onPrimaryContainer
                        }
                    }
                }

                TransportMessageCard {
                    objectName: "transportError"
                    width: parent.width
                    visible: transport.error !== ""
                    message: transport.error
                    isError: true
                }

                Item {
                    width: parent.width
                    height: 96
                    visible: transport.showsSpinner

                    CircularProgress {
                        objectName: "transportSpinner"
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        color: Theme.palette.primary
                    }
                }

                Column {
                    objectName: "transportManagerSection"
                    width: parent.width
                    visible: !transport.showsSpinner && transport.canManage
                    spacing: Theme.spacingL

                    TransportSectionTitle {
                        width: parent.width
                        iconName: "tune"
                        title: "Configuration et planification"
                    }

                    Flow {
                        width: parent.width
                        spacing: Theme.spacingM

                        Repeater {
                            model: [
                                { key: "stop", label: "Arrêt", icon: "pin_drop" },
                                { key: "vehicle", label: "Bus", icon: "airport_shuttle" },
                                { key: "driver", label: "Chauffeur", icon: "badge" },
                                { key: "route", label: "Ligne", icon: "route" },
                                { key: "assignment", label: "Affecter", icon: "person_pin_circle" },
                                { key: "trip", label: "Planifier", icon: "add_road" }
                            ]

                            TransportButton {
                                required property var modelData

                                objectName: "transportManage_" + modelData.key
                                kind: "outlined"
                                text: modelData.label
                                iconName: modelData.icon
                                enabled: !transport.busy
                                onClicked: transport.openDialog(modelData.key)
                            }
                        }
                    }

                    Rectangle {
                        objectName: "transportSummary"
                        width: parent.width
                        implicitHeight: countsFlow.implicitHeight + 36
                        radius: 16
                        color: "white"

                        Flow {
                            id: countsFlow
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.top: parent.top
                            anchors.margins: 18
                            spacing: Theme.spacing4XL

                            Repeater {
                                model: transport.counts

                                TransportCount {
                                    objectName: "transportCount_" + label
                                }
                            }
                        }
                    }
                }

                Column {
                    objectName: "transportAssignmentsSection"
                    width: parent.width
                    visible: !transport.showsSpinner && transport.assignments.count > 0
                    spacing: Theme.spacingM

                    TransportSectionTitle {
                        width: parent.width
                        iconName: "alt_route"
                        title: "Affectations"
                    }

                    Repeater {
                        model: transport.assignments

                        TransportAssignmentCard {
                            width: parent.width
                        }
                    }
                }

                TransportSectionTitle {
                    objectName: "transportTripsTitle"
                    width: parent.width
                    visible: !transport.showsSpinner
                    iconName: "directions_bus"
                    title: "Trajets récents"
                }
            }

            delegate: TransportTripCard {
                required property int index

                x: 16
                width: list.innerWidth
                canOperate: transport.canOperate
                busy: transport.busy
                onExpandedChanged: transport.setTripExpanded(index, expanded)
                onStatusChange: status => transport.changeTripStatus(index, status)
                onPassengerAction: (passenger, action) => transport.markAttendance(index, passenger, action)
            }

            footer: Item {
                width: list.width
                implicitHeight: (emptyCard.visible ? emptyCard.implicitHeight : 0) + 32

                TransportMessageCard {
                    id: emptyCard
                    objectName: "transportEmpty"
                    x: 16
                    width: list.innerWidth
                    visible: !transport.showsSpinner && transport.trips.count === 0
                    message: "Aucun trajet disponible pour ce profil."
                }
            }
        }
    }
}
