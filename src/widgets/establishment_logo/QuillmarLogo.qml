import QtQuick

// The application icon standing in for an establishment's logo.
Image {
    id: logo

    property real size: 39

    objectName: "quillmar-default-logo"
    width: size
    height: size
    source: "qrc:/quillmar/branding/quillmar-app-icon.png"
    sourceSize.width: Math.round(3 * size)
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    Accessible.role: Accessible.Graphic
    Accessible.name: "Quillmar"
}
