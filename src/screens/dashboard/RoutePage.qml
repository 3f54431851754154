import QtQuick
import Quillmar

// A tab page built from a route {typeName, properties, component}; empty while its screen is not
// in the module. Rebuilt only when the route names another screen.
Item {
    id: host

    property var route: null
    property SessionController session: null
    property Item page: null
    property string builtKey: ""

    function routeKey() {
        return route ? route.typeName + JSON.stringify(route.properties) : ""
    }

    function rebuild() {
        const key = routeKey()
        if (key === builtKey)
            return
        builtKey = key
        if (page)
            page.destroy()
        page = null
        if (!route || !route.component)
            return
        const properties = Object.assign({ "session": host.session }, route.properties)
        page = route.component.createObject(host, properties)
        if (page) {
            page.width = Qt.binding(function () { return host.width })
            page.height = Qt.binding(function () { return host.height })
        }
    }

    onRouteChanged: rebuild()
    Component.onCompleted: rebuild()
}
