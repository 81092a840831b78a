"""What a screen reader sees of the gallery window, read over AT-SPI (pyatspi).

Waits for the program's accessible tree, then checks the names, roles and descriptions of the
17 picture boxes, the drop-down, the buttons and the labels; presses the first picture box
through its AT-SPI action, as a screen reader user would, and waits for the label's new name
(the save message) to be announced as an accessible-name change. Prints the tree it saw and
exits 0 when everything holds, 1 with the reasons otherwise.
"""

import sys
import time

import pyatspi
from gi.repository import GLib

DEADLINE_SECONDS = 30


def find_app(name):
    end = time.monotonic() + DEADLINE_SECONDS
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name and app.childCount > 0:
                return app
        time.sleep(0.2)
    return None


def walk(node, depth, out):
    out.append((depth, node))
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, depth + 1, out)


def tree(app):
    nodes = []
    walk(app, 0, nodes)
    return nodes


def main():
    app = find_app("gallery-browser")
    if app is None:
        print("FAIL: gallery-browser never appeared on the accessibility bus")
        return 1
    nodes = tree(app)
    for depth, node in nodes:
        print("%s%s | %s | %s" % ("  " * depth, node.getRoleName(), node.name, node.description))
    problems = []
    frames = [node for _, node in nodes if node.getRoleName() == "frame"]
    if len(frames) != 1 or not frames[0].name.startswith("个性头像浏览"):
        problems.append("window: %d frames" % len(frames))
    by_name = {}
    for _, node in nodes:
        by_name.setdefault(node.name, []).append(node)

    for n in range(1, 18):
        name = "图片 %d/17" % n
        boxes = by_name.get(name, [])
        if len(boxes) != 1:
            problems.append("%s: %d objects" % (name, len(boxes)))
            continue
        box = boxes[0]
        if box.getRoleName() != "push button":
            problems.append("%s: role %s" % (name, box.getRoleName()))
        # The demo album is whole on screen: every box shows a picture and says what a press does.
        if not box.description.startswith("图片。单击或 Ctrl+S 保存到桌面"):
            problems.append("%s: description %r" % (name, box.description))

    # Qt names a drop-down by its current item on Linux; what it is comes from its label.
    combos = [node for _, node in nodes if node.getRoleName() == "combo box"]
    if len(combos) != 1 or not combos[0].description.startswith("选择要显示的相册"):
        problems.append("drop-down: %d, or its description" % len(combos))
    else:
        labels = [target.name for relation in combos[0].getRelationSet()
                  if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
                  for target in [relation.getTarget(i) for i in range(relation.getNTargets())]]
        if labels != ["相册"]:
            problems.append("drop-down labelled by %r" % labels)
    expected = [
        ("上一页", "push button", "显示上一个相册"),
        ("下一页", "push button", "显示下一个相册"),
        ("单击图片下载", "label", "保存图片的消息"),
    ]
    for name, role, description in expected:
        found = [node for node in by_name.get(name, []) if node.getRoleName() == role]
        if len(found) != 1:
            problems.append("%s: no single %s" % (name, role))
        elif not found[0].description.startswith(description):
            problems.append("%s: description %r" % (name, found[0].description))
    statuses = [node for _, node in nodes
                if node.getRoleName() == "label" and node.name.startswith("相册 ")]
    if len(statuses) != 1 or not statuses[0].description:
        problems.append("status line: %d labels, or no description" % len(statuses))

    problems += press_and_hear(by_name.get("图片 1/17", []))
    for problem in problems:
        print("FAIL:", problem)
    return 1 if problems else 0


# Presses box 1 through its AT-SPI action and waits for the label's name change.
def press_and_hear(boxes):
    if not boxes:
        return ["no box to press"]
    heard = []
    loop = GLib.MainLoop()

    def on_name(event):
        if event.source.getRoleName() == "label" and event.source.name.startswith("已存到桌面"):
            heard.append(event.source.name)
            loop.quit()

    pyatspi.Registry.registerEventListener(on_name, "object:property-change:accessible-name")
    action = boxes[0].queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "Press" not in names:
        return ["box 1 actions: %r" % names]
    GLib.timeout_add(200, lambda: action.doAction(names.index("Press")) and False)
    GLib.timeout_add_seconds(DEADLINE_SECONDS, loop.quit)
    loop.run()
    pyatspi.Registry.deregisterEventListener(on_name, "object:property-change:accessible-name")
    if not heard:
        return ["no accessible-name change of the label after a press"]
    print("heard:", heard[0].replace("\n", " "))
    return []


if __name__ == "__main__":
    sys.exit(main())
