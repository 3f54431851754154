import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Quillmar

// The establishment's logo in a white rounded tile, the application icon when it has none or it
// cannot be loaded. Another establishment or logo cross-fades the tile over 260 ms.
Item {
    id: root

    property var establishment: null
    property real size: 39
    readonly property string identity: EstablishmentLogoTexts.identity(establishment)
    // The identity drawn by the tile in front, for tests.
    readonly property string shownIdentity: front ? front.identity : "" // qmllint disable type

    property Item front: null

    implicitWidth: size
    implicitHeight: size

    Rectangle {
        id: tile

        anchors.fill: parent
        color: "white"
        radius: 0.28 * root.size
        border.width: 1
        border.color: "#1F3157D5"
        layer.enabled: true
        layer.effect: DropShadow {
            color: "#140F172A"
            horizontalOffset: 0
            verticalOffset: 3
            radius: 10
            samples: 21
            transparentBorder: true
        }

        Item {
            id: contentArea

            anchors.fill: parent
            anchors.margins: 0.06 * root.size
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle {
                    width: contentArea.width
                    height: contentArea.height
                    radius: 0.22 * root.size
                }
            }
        }
    }

    onIdentityChanged: show()
    Component.onCompleted: show()

    function show() {
        if (front && front.identity === identity) // qmllint disable type
            return
        var previous = front
        front = logoContent.createObject(contentArea, {
            identity: identity,
            url: EstablishmentLogoTexts.logoUrl(establishment),
            label: EstablishmentLogoTexts.accessibleLabel(establishment),
            opacity: previous ? 0 : 1
        })
        if (previous) {
            previous.leave()
            front.enter()
        }
    }

    component LogoContent: Item {
        id: content

        property string identity
        property string url
        property string label

        anchors.fill: parent

        function enter() { fadeIn.start() }
        function leave() { fadeOut.start() }

        NumberAnimation { id: fadeIn; target: content; property: "opacity"; to: 1; duration: 260 }
        NumberAnimation {
            id: fadeOut
            target: content
            property: "opacity"
            to: 0
            duration: 260
            onFinished: content.destroy()
        }

        QuillmarLogo {
            anchors.fill: parent
            size: parent.width
            visible: image.status !== Image.Ready
        }

        Image {
            id: image

            objectName: "establishmentLogoImage"
            anchors.fill: parent
            source: content.url
            sourceSize.width: Math.round(3 * root.size)
            fillMode: Image.PreserveAspectFit
            asynchronous: true
            smooth: true
            visible: status === Image.Ready
            Accessible.role: Accessible.Graphic
            Accessible.name: content.label
        }

        CircularProgress {
            objectName: "logoProgress"
            anchors.centerIn: parent
            width: 0.34 * root.size
            height: width
            strokeWidth: 2
            visible: content.url !== "" && image.status === Image.Loading
        }
    }

    Component {
        id: logoContent

        LogoContent {}
    }
}
