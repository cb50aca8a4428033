#!/usr/bin/env python3
"""Writes a show-sized Zarvin project, and optionally a Pure Data patch that
does the same work, for the opening benchmark (bench/open-project.sh).

Each of the N mappings is one input of a generic OSC device ("/in/K", a
Movement input), a mapping input with a range mapping of that input, and a
mapping output holding an OSC output ("/out/K" to 127.0.0.1:OUT_PORT), joined
by a patch cord. A device keeps at most 256 inputs, so every 250 inputs have
a device of their own, listening on IN_PORT, IN_PORT + 1, ... The mappings are spread evenly over SCENES scenes of one
arrangement (1: all in one scene, followed by an empty scene). A global
scene at the end holds two more mappings, whose inputs "/switch/1" and
"/switch/2" (on the first device) switch to scenes 1 and 2. The file holds
every property the program writes, in the order it writes them.

The Pure Data patch has the same number of mappings: [netreceive] and
[oscparse] once, then per mapping a [route K] (the input), an [expr] (the
range mapping) and an [oscformat out K] (the output) feeding one [netsend];
with SCENES above 1 the mappings sit in that many subpatches. Its [loadbang]
prints "zarvin-bench: loaded" once the patch is built.

Usage: make_project.py N SCENES IN_PORT OUT_PORT PROJECT_FILE [PD_FILE]
"""
import sys
from xml.sax.saxutils import quoteattr

DEVICE_ID = 24601  # device D (from 0) has DEVICE_ID + D and listens on IN_PORT + D
INPUTS_PER_DEVICE = 250  # a generic OSC device keeps at most 256 inputs
INPUT_IDS = 1_000_000_000_000  # mapping input K has INPUT_IDS + K
OUTPUT_IDS = 2_000_000_000_000


def element(name, attributes, children=None, indent=0):
    pad = "  " * indent
    text = pad + "<" + name + "".join(f" {key}={quoteattr(str(value))}" for key, value in attributes)
    if not children:
        return [text + "/>"]
    return [text + ">"] + [line for child in children for line in child] + [pad + f"</{name}>"]


def device_of(k):
    return DEVICE_ID + k // INPUTS_PER_DEVICE


def mapping_input(k, indent, input_id=None):
    identifier = element("INPUTIDENTIFIER", [("DeviceUniqueId", device_of(k) if input_id is None else DEVICE_ID),
                                             ("DeviceType", "OscInterfaceDevice"),
                                             ("InputId", input_id or f"in_{k}"), ("InputType", 3), ("Inverted", 0)],
                         indent=indent + 2)
    combination = element("INPUTCOMBINATION", [("Valid", 1), ("InputEventThreshold", 0.4000000059604645)],
                          [identifier], indent + 1)
    return element("MAPPINGINPUT", [
        ("InputMin", 0.0), ("InputMax", 1.0), ("OutputMin", 0.0), ("OutputMax", 127.0), ("WarpFactor", 0.0),
        ("OutputValue", 127), ("AltOutputValue", 0), ("OutputVelocitySensitive", 1),
        ("AltOutputVelocitySensitive", 1), ("ToggleMode", 0), ("MovementThreshold", 0.5),
        ("MovementThresholdEnabled", 0), ("ThresholdOnsetValue", 127), ("ThresholdReleaseValue", 0),
        ("ShouldSendValueOnThresholdOnset", 1), ("ShouldSendValueOnThresholdRelease", 0), ("InputValueMode", 0),
        ("ShouldSendResetMessages", 0), ("ResetMessageValue", 0), ("UniqueId", INPUT_IDS + k),
        ("Name", f"in {k}"), ("ShouldAutoGenerateName", 1), ("Type", 1), ("LabelColour", "ffffffff")],
        [combination], indent)


def mapping_output(k, out_port, indent, switch_to=None):
    if switch_to is None:
        output = element("OSCOUTPUT", [("AddressPattern", f"/out/{k}"), ("IPAddress", "127.0.0.1"),
                                       ("SendPort", out_port), ("OscOutputType", 1), ("OscDestination", "")],
                         indent=indent + 1)
    else:
        output = element("SCENESWITCHOUTPUT", [("SceneToSwitchTo", switch_to)], indent=indent + 1)
    return element("MAPPINGOUTPUT", [
        ("Mute", 0), ("Solo", 0), ("Name", ""), ("UniqueId", OUTPUT_IDS + k), ("Initialiser", 0),
        ("ExitMessage", 0), ("OutputValue", 1), ("LabelColour", "ffffffff"), ("ViewIsExpanded", 0)], [output], indent)


def scene(title, mappings, out_port, indent, switches=(), first_switch=0):
    """switches: the scene numbers the scene's switch mappings go to (input "/switch/NUMBER")."""
    keys = list(mappings) + [first_switch + index for index in range(len(switches))]
    inputs = element("MAPPINGINPUTLIST", [], [mapping_input(k, indent + 2) for k in mappings] + [
        mapping_input(first_switch + index, indent + 2, f"switch_{target}") for index, target in enumerate(switches)],
        indent + 1)
    outputs = element("MAPPINGOUTPUTLIST", [], [mapping_output(k, out_port, indent + 2) for k in mappings] + [
        mapping_output(first_switch + index, out_port, indent + 2, target) for index, target in enumerate(switches)],
        indent + 1)
    cords = element("CONNECTEDNODELIST", [], [
        element("CONNECTEDNODE", [("MappingInputUniqueId", INPUT_IDS + k), ("MappingOutputUniqueId", OUTPUT_IDS + k),
                                  ("MappingInputPortNumber", 0)], indent=indent + 2) for k in keys], indent + 1)
    instruments = element("INSTRUMENTLIST", [], indent=indent + 1)
    return element("SCENE", [("Title", title), ("IsGlobal", 1 if switches else 0), ("IgnoreGlobalScenes", 0),
                             ("IsStartUpScene", 0), ("Description", "")],
                   [inputs, outputs, cords, instruments], indent)


def split(count, parts):
    """count items over parts groups, the first groups one larger where it does not divide."""
    groups, start = [], 0
    for part in range(parts):
        size = count // parts + (1 if part < count % parts else 0)
        groups.append(range(start, start + size))
        start += size
    return groups


def project(count, scenes, in_port, out_port):
    # With all mappings in one scene, an empty second scene gives the scene switch somewhere to go.
    groups = split(count, scenes) + ([range(0)] if scenes == 1 else [])
    shows = [scene(f"Scene {number + 1}", group, out_port, 3) for number, group in enumerate(groups)]
    # A global scene last, whose inputs "/switch/1" and "/switch/2" switch to scenes 1 and 2.
    shows.append(scene("Switches", [], out_port, 3, switches=(1, 2), first_switch=count))
    arrangement = element("ARRANGEMENT", [
        ("NumScenes", len(shows)), ("Name", "Show"), ("CurrentScene", 0), ("SoloCount", 0),
        ("AssociatedProjectFileList", ""), ("AutoLoadAssociatedFiles", 0), ("MidiAssignment", "")], shows, 2)
    def osc_input(address, name, identifier):
        return element("OSCINPUT", [("AddressPattern", address), ("Argument", 0), ("InputType", 3),
                                    ("InputName", name), ("InputSet", "Inputs"), ("InputMinValue", 0.0),
                                    ("InputMaxValue", 1.0), ("QualifierSetItemNames", "Item 1, Item 2, Item 3"),
                                    ("Identifier", identifier)], indent=4)

    devices = []
    for first in range(0, count, INPUTS_PER_DEVICE):
        switches = [osc_input(f"/switch/{target}", f"switch {target}", f"switch_{target}")
                    for target in (1, 2)] if first == 0 else []
        inputs = element("OSCINPUTSET", [], switches + [
            osc_input(f"/in/{k}", f"in {k}", f"in_{k}") for k in range(first, min(count, first + INPUTS_PER_DEVICE))],
            3)
        devices.append(element("DEVICE", [("DeviceType", "OscInterfaceDevice"), ("DeviceUniqueId", device_of(first)),
                                          ("ReceivePort", in_port + first // INPUTS_PER_DEVICE)], [inputs], 2))
    root = element("ZARVIN", [("version", "1.0.8"), ("GlobalMute", 0), ("PerformMode", 0)], [
        element("ARRANGEMENTMANAGER", [("CurrentArrangement", 0)], [arrangement], 1),
        element("DEVICEMANGER", [("CurrentDevice", -1)], devices, 1)])
    return '<?xml version="1.0" encoding="UTF-8"?>\n\n' + "\r\n".join(root) + "\r\n"


def pd_patch(count, scenes, in_port, out_port):
    lines = ["#N canvas 0 0 900 700 12;"]
    objects = 0

    def add(text):
        nonlocal objects
        lines.append(text)
        objects += 1
        return objects - 1

    connections = []
    loadbang = add("#X obj 10 10 loadbang;")
    listen = add(f"#X msg 10 40 listen {in_port} 127.0.0.1;")
    connect = add(f"#X msg 10 600 connect 127.0.0.1 {out_port};")
    loaded = add("#X obj 200 40 print zarvin-bench;")
    loaded_message = add("#X msg 200 10 loaded;")
    receive = add("#X obj 10 70 netreceive -u -b;")
    parse = add("#X obj 10 100 oscparse;")
    trim = add("#X obj 10 130 list trim;")
    route_in = add("#X obj 10 160 route in;")
    send = add("#X obj 10 630 netsend -u -b;")
    connections += [(loadbang, 0, listen, 0), (loadbang, 0, connect, 0), (loadbang, 0, loaded_message, 0),
                    (loaded_message, 0, loaded, 0), (listen, 0, receive, 0), (connect, 0, send, 0), (receive, 0, parse, 0), (parse, 0, trim, 0),
                    (trim, 0, route_in, 0)]
    for number, group in enumerate(split(count, scenes)):
        if scenes > 1:
            # A subpatch's objects are its own; inlets and outlets join it to the main patch.
            lines.append(f"#N canvas 0 0 600 400 scene{number + 1} 0;")
            inner = ["#X obj 10 10 inlet;", "#X obj 10 380 outlet;"]
            inner_connections = []
            for index, k in enumerate(group):
                base = 2 + 3 * index
                y = 40 + 30 * index
                inner += [f"#X obj 10 {y} route {k};", f"#X obj 120 {y} expr $f1 * 127;",
                          f"#X obj 300 {y} oscformat out {k};"]
                inner_connections += [(0, 0, base, 0), (base, 0, base + 1, 0), (base + 1, 0, base + 2, 0),
                                      (base + 2, 0, 1, 0)]
            lines += inner
            lines += [f"#X connect {a} {b} {c} {d};" for a, b, c, d in inner_connections]
            subpatch = add(f"#X restore 200 {200 + number % 20} pd scene{number + 1};")
            connections += [(route_in, 0, subpatch, 0)]
            prepend = add(f"#X obj 200 {560 + number % 20} list prepend send;")
            connections += [(subpatch, 0, prepend, 0), (prepend, 0, send, 0)]
        else:
            prepend = add("#X obj 10 560 list prepend send;")
            connections += [(prepend, 0, send, 0)]
            for k in group:
                y = 200 + (k % 300)
                route = add(f"#X obj 10 {y} route {k};")
                scale = add(f"#X obj 120 {y} expr $f1 * 127;")
                out = add(f"#X obj 300 {y} oscformat out {k};")
                connections += [(route_in, 0, route, 0), (route, 0, scale, 0), (scale, 0, out, 0), (out, 0, prepend, 0)]
    lines += [f"#X connect {a} {b} {c} {d};" for a, b, c, d in connections]
    return "\n".join(lines) + "\n"


def write(count, scenes, in_port, out_port, project_file, pd_file=None):
    if count < 1 or not 1 <= scenes <= count:
        raise ValueError("N must be at least 1 and SCENES from 1 to N")
    with open(project_file, "w", newline="") as file:
        file.write(project(count, scenes, in_port, out_port))
    if pd_file:
        with open(pd_file, "w") as file:
            file.write(pd_patch(count, scenes, in_port, out_port))


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    count, scenes, in_port, out_port = (int(value) for value in sys.argv[1:5])
    try:
        write(count, scenes, in_port, out_port, sys.argv[5], sys.argv[6] if len(sys.argv) == 7 else None)
    except ValueError as error:
        sys.exit(str(error))


if __name__ == "__main__":
    main()
