/*
 * Kelvory's embedding script for QuickTime movies.
 *
 * A page calls one of the four public functions with the movie's address, its width and height,
 * the ActiveX control version ('' for the default) and then any number of parameter name/value
 * pairs. The script builds an <object> element for the ActiveX control with an <embed> element
 * inside it for plug-in browsers, so each browser picks the form it understands.
 *
 * A parameter name is read without regard to letter case. "obj#name" applies to the <object>
 * only and "emb#name" to the <embed> only; on its side a prefixed value wins over a plain one.
 * "name" and "id" are one and the same parameter: the <object> gets it as its id, the <embed>
 * as its name.
 *
 * Values are escaped when they are written, so a value holding & < > or " reaches the plug-in
 * exactly as the page passed it and never changes the markup around it.
 */

var KelvoryQuickTimeGenerator = "Kelvory 1.0";

var KelvoryQuickTimeDefaults = {
    activeXVersion: "6,0,2,0",
    classid: "clsid:02BF25D5-8C17-4B23-BC80-D3488ABDDC6B",
    pluginspage: "http://www.apple.com/quicktime/download/",
    codebase: "http://www.apple.com/qtactivex/qtplugin.cab#version="
};

// Attributes the <object> start tag carries, in the order it carries them. Of these, only width,
// height, id, tabindex and align also concern the <embed>.
var KelvoryObjectAttributes = ["classid", "width", "height", "codebase", "id", "tabindex", "hspace",
    "vspace", "border", "align", "class", "title", "accesskey", "noexternaldata"];

// Attributes the <embed> start tag carries first, in this order; every other parameter follows.
var KelvoryEmbedAttributes = ["src", "width", "height", "pluginspage", "name", "align", "tabindex"];

// Parameters that only the <object> understands, and the one that only the <embed> does.
var KelvoryObjectOnly = ["classid", "codebase", "hspace", "vspace", "border", "class", "title",
    "accesskey", "noexternaldata"];
var KelvoryEmbedOnly = ["pluginspage"];

function KelvoryQTContains(list, name) {
    for (var i = 0; i < list.length; i++) {
        if (list[i] == name)
            return true;
    }
    return false;
}

function KelvoryQTEscape(value) {
    return String(value).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
        .replace(/"/g, "&quot;");
}

// One side's parameters: an ordered list of names and their values.
function KelvoryQTSide() {
    this.names = [];
    this.values = {};
}

KelvoryQTSide.prototype.set = function (name, value) {
    if (!this.values.hasOwnProperty(name))
        this.names.push(name);
    this.values[name] = value;
};

KelvoryQTSide.prototype.has = function (name) {
    return this.values.hasOwnProperty(name);
};

// Sorts the call's arguments into the <object> side and the <embed> side. Returns null, after
// telling the author, when the call cannot be read as a source, a size, a version and pairs.
function KelvoryQTCollect(args) {
    if (args.length < 4 || args.length % 2 != 0) {
        alert("Kelvory QuickTime embedding: give the source, width, height and ActiveX version, "
            + "then parameters as name/value pairs (an even number of arguments in all).");
        return null;
    }

    var plain = new KelvoryQTSide();
    var objectOnly = new KelvoryQTSide();
    var embedOnly = new KelvoryQTSide();

    var version = args[3] ? String(args[3]) : KelvoryQuickTimeDefaults.activeXVersion;
    plain.set("src", args[0]);
    plain.set("width", args[1]);
    plain.set("height", args[2]);
    plain.set("classid", KelvoryQuickTimeDefaults.classid);
    plain.set("pluginspage", KelvoryQuickTimeDefaults.pluginspage);
    plain.set("codebase", KelvoryQuickTimeDefaults.codebase + version);

    for (var i = 4; i < args.length; i += 2) {
        var name = String(args[i]).toLowerCase();
        var value = args[i + 1];
        var side = plain;
        if (name.indexOf("obj#") == 0) {
            side = objectOnly;
            name = name.substring(4);
        } else if (name.indexOf("emb#") == 0) {
            side = embedOnly;
            name = name.substring(4);
        }
        if (name == "id")
            name = "name";
        side.set(name, value);
    }

    var sides = { object: new KelvoryQTSide(), embed: new KelvoryQTSide() };
    var sources = [plain, objectOnly, embedOnly];
    for (var s = 0; s < sources.length; s++) {
        for (var n = 0; n < sources[s].names.length; n++) {
            var key = sources[s].names[n];
            if (sources[s] != embedOnly && !KelvoryQTContains(KelvoryEmbedOnly, key))
                sides.object.set(key, objectOnly.has(key) ? objectOnly.values[key] : plain.values[key]);
            if (sources[s] != objectOnly && !KelvoryQTContains(KelvoryObjectOnly, key))
                sides.embed.set(key, embedOnly.has(key) ? embedOnly.values[key] : plain.values[key]);
        }
    }
    return sides;
}

function KelvoryQTAttribute(name, value) {
    return " " + name + "=\"" + KelvoryQTEscape(value) + "\"";
}

function KelvoryQTGenerate(args, xhtml) {
    var sides = KelvoryQTCollect(args);
    if (sides == null)
        return "";
    var object = sides.object;
    var embed = sides.embed;
    var paramEnd = xhtml ? " />" : ">";

    var markup = "<object";
    for (var a = 0; a < KelvoryObjectAttributes.length; a++) {
        var attribute = KelvoryObjectAttributes[a];
        var key = attribute == "id" ? "name" : attribute;
        if (object.has(key))
            markup += KelvoryQTAttribute(attribute, object.values[key]);
    }
    markup += ">";

    // The source first, since the control reads its parameters in order.
    markup += "<param name=\"src\" value=\"" + KelvoryQTEscape(object.values["src"]) + "\"" + paramEnd;
    for (var p = 0; p < object.names.length; p++) {
        var param = object.names[p];
        if (param == "src" || param == "name" || KelvoryQTContains(KelvoryObjectAttributes, param))
            continue;
        markup += "<param name=\"" + KelvoryQTEscape(param) + "\" value=\""
            + KelvoryQTEscape(object.values[param]) + "\"" + paramEnd;
    }

    markup += "<embed";
    for (var e = 0; e < KelvoryEmbedAttributes.length; e++) {
        if (embed.has(KelvoryEmbedAttributes[e]))
            markup += KelvoryQTAttribute(KelvoryEmbedAttributes[e], embed.values[KelvoryEmbedAttributes[e]]);
    }
    for (var r = 0; r < embed.names.length; r++) {
        if (!KelvoryQTContains(KelvoryEmbedAttributes, embed.names[r]))
            markup += KelvoryQTAttribute(KelvoryQTEscape(embed.names[r]), embed.values[embed.names[r]]);
    }
    markup += "></embed></object>";
    return markup;
}

function AC_QuickTimeVersion() {
    return KelvoryQuickTimeGenerator;
}

function QT_GenerateOBJECTText() {
    return KelvoryQTGenerate(arguments, false);
}

function QT_GenerateOBJECTText_XHTML() {
    return KelvoryQTGenerate(arguments, true);
}

function QT_WriteOBJECT() {
    document.writeln(KelvoryQTGenerate(arguments, false));
}

function QT_WriteOBJECT_XHTML() {
    document.writeln(KelvoryQTGenerate(arguments, true));
}
