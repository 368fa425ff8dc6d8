"""A headless LibreOffice on a private profile, driven through UNO from Debian's Python.

The profile is seeded with the office's version, so that a start skips the first-start
work (about a second instead of fifteen), and with the settings a test asks for (the
user-interface language, recalculation of .xlsx files on load)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

try:
    import uno
    import unohelper
except ImportError:
    print("no UNO for Python (python3-uno), or not Debian's /usr/bin/python3")
    if os.environ.get("CI") == "true":
        print("failed: CI=true, where every test must run")
        sys.exit(1)
    print("skipped")
    sys.exit(77)

from com.sun.star.beans import PropertyValue
from com.sun.star.task import XInteractionHandler
from com.sun.star.ucb import XCommandEnvironment, XProgressHandler

SOFFICE = shutil.which("soffice") or "/usr/bin/soffice"
_version = None


def office_version():
    """'7.4' from 'LibreOffice 7.4.7.2 ...'."""
    global _version
    if _version is None:
        out = subprocess.run([SOFFICE, "--version"], capture_output=True, text=True, timeout=60).stdout
        match = re.search(r"(\d+)\.(\d+)\.\d+", out)
        if not match:
            raise RuntimeError("no LibreOffice version in: " + out)
        _version = f"{match.group(1)}.{match.group(2)}"
        _full_version[0] = match.group(0)
    return _version


_full_version = [""]


def full_version():
    office_version()
    return _full_version[0]


def seed_profile(profile, locale=None):
    """Writes the profile's registrymodifications.xcu: the version, and optionally the
    user-interface locale; formulas of .xlsx files are always recalculated on load."""
    user = os.path.join(profile, "user")
    os.makedirs(user, exist_ok=True)
    items = [
        ("/org.openoffice.Setup/Product", "ooSetupLastVersion", office_version()),
        ("/org.openoffice.Setup/Office", "FirstStartWizardCompleted", "true"),
        ("/org.openoffice.Office.Calc/Formula/Load", "OOXMLRecalcMode", "0"),
        ("/org.openoffice.Office.Calc/Formula/Load", "ODFRecalcMode", "0"),
        ("/org.openoffice.Office.Common/Misc", "FirstRun", "false"),
    ]
    if locale:
        # the user's choice of interface language (ooLocale only records the last one used)
        items.append(("/org.openoffice.Office.Linguistic/General", "UILocale", locale))
    text = ['<?xml version="1.0" encoding="UTF-8"?>',
            '<oor:items xmlns:oor="http://openoffice.org/2001/registry" '
            'xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">']
    for path, name, value in items:
        text.append(f'<item oor:path="{path}"><prop oor:name="{name}" oor:op="fuse"><value>{value}</value></prop></item>')
    text.append("</oor:items>")
    with open(os.path.join(user, "registrymodifications.xcu"), "w", encoding="utf-8") as f:
        f.write("\n".join(text) + "\n")


def props(**values):
    out = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name = name
        p.Value = value
        out.append(p)
    return tuple(out)


class Office:
    """soffice --headless on `profile`, connected through a pipe; a context manager."""

    def __init__(self, profile, timeout=90, cwd=None):
        self.profile = profile
        self.pipe = "kalvora_%d_%d" % (os.getpid(), int(time.time() * 1000) % 1000000)
        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(
            [SOFFICE, "-env:UserInstallation=" + uno.systemPathToFileUrl(os.path.abspath(profile)),
             "--headless", "--invisible", "--nologo", "--norestore", "--nodefault", "--nolockcheck",
             f"--accept=pipe,name={self.pipe};urp;StarOffice.ComponentContext"],
            stdout=self.log, stderr=self.log, cwd=cwd)
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
        deadline = time.time() + timeout
        while True:
            try:
                self.context = resolver.resolve(f"uno:pipe,name={self.pipe};urp;StarOffice.ComponentContext")
                break
            except Exception:
                if self.process.poll() is not None or time.time() > deadline:
                    self.log.seek(0)
                    raise RuntimeError("LibreOffice did not start: " + self.log.read().decode(errors="replace"))
                time.sleep(0.1)
        self.smgr = self.context.ServiceManager
        self.desktop = self.smgr.createInstanceWithContext("com.sun.star.frame.Desktop", self.context)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def service(self, name):
        return self.smgr.createInstanceWithContext(name, self.context)

    def idle(self):
        """Lets the office's main loop run what is queued (deferred writes, load jobs)."""
        toolkit = self.service("com.sun.star.awt.Toolkit")
        toolkit.processEventsToIdle()

    def load(self, path, **options):
        document = self.desktop.loadComponentFromURL(
            uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0, props(Hidden=True, **options))
        self.idle()
        return document

    def new_sheet(self):
        return self.desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, props(Hidden=True))

    def close(self):
        try:
            self.desktop.terminate()
        except Exception:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class _Approve(unohelper.Base, XInteractionHandler):
    """Answers every question of the extension manager with its approving choice."""

    def handle(self, request):
        for continuation in request.getContinuations():
            if continuation.queryInterface(uno.getTypeByName("com.sun.star.task.XInteractionApprove")):
                continuation.select()
                return


class _Quiet(unohelper.Base, XProgressHandler):
    def push(self, status):
        pass

    def update(self, status):
        pass

    def pop(self):
        pass


class _Environment(unohelper.Base, XCommandEnvironment):
    def getInteractionHandler(self):
        return _Approve()

    def getProgressHandler(self):
        return _Quiet()


def install_extension(profile, oxt):
    """Installs the extension for the profile's user through the extension manager (unopkg
    refuses to run as root without --shared); the office must start again to load it."""
    with Office(profile) as office:
        manager = office.context.getValueByName("/singletons/com.sun.star.deployment.ExtensionManager")
        url = uno.systemPathToFileUrl(os.path.abspath(oxt))
        package = manager.addExtension(url, (), "user", manager.createAbortChannel(), _Environment())
        if package is None:
            raise RuntimeError("the extension manager did not add " + oxt)
        return package.getIdentifier().Value


def fail(message):
    print(message)
    sys.exit(1)
