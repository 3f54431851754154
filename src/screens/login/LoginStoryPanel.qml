import QtQuick
import QtQuick.Layouts
import Quillmar

// The dark presentation panel beside the login card on wide windows.
Item {
    id: story
    objectName: "loginStoryPanel"

    DiagonalGradientPanel {
        id: panel
        anchors.fill: parent
        anchors.margins: 18
        radius: 34
        startColor: "#10213F"
        endColor: "#203C70"
        clip: true

        Rectangle {
            width: 360
            height: 360
            radius: 180
            color: "#0FFFFFFF"
            x: panel.width - 220
            y: -140
        }

        Rectangle {
            width: 260
            height: 260
            radius: 130
            color: "#14F3B544"
            x: -90
            y: panel.height - 170
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 40
            spacing: 18

            BrandMark {
                onDark: true
            }

            Item {
                Layout.fillHeight: true
            }

            Rectangle {
                radius: height / 2
                color: Theme.onDarkDivider
                implicitWidth: pill.implicitWidth + 28
                implicitHeight: pill.implicitHeight + 14

                AppText {
                    id: pill
                    anchors.centerIn: parent
                    text: "WEB  •  MOBILE  •  TEMPS RÉEL"
                    color: "white"
                    textStyle: Theme.footnote
                    font.weight: Font.Bold
                }
            }

            AppText {
                Layout.fillWidth: true
                text: "Toute votre école,\nun seul espace."
                color: "white"
                font.pixelSize: 43
                font.weight: Font.Black
                wrapMode: Text.WordWrap
            }

            AppText {
                Layout.fillWidth: true
                text: "Présences, notes, finances et communication réunies dans une expérience simple et sécurisée."
                color: Theme.onDarkText
                textStyle: Theme.cardTitle
                font.weight: Font.Normal
                wrapMode: Text.WordWrap
            }

            Benefit {
                Layout.fillWidth: true
                text: "Multi-établissements"
            }

            Benefit {
                Layout.fillWidth: true
                text: "Accès par profil"
            }

            Benefit {
                Layout.fillWidth: true
                text: "Données centralisées"
            }

            DashboardPreview {
                Layout.fillWidth: true
            }

            Item {
                Layout.fillHeight: true
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingS

                MaterialIcon {
                    name: "shield"
                    size: 18
                    color: Theme.onDarkText
                }

                AppText {
                    Layout.fillWidth: true
                    text: "Votre établissement reste maître de ses données."
                    color: Theme.onDarkText
                    textStyle: Theme.caption
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
    }
}
