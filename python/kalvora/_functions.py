"""The table of worksheet functions as the core reads it, and the help texts built from
the message catalogue: the one source of the names, argument names, units and helps."""

from . import _core

_LANGUAGES = {"en": 0, "ru": 1}


class FunctionRow:
    __slots__ = ("name", "subsystem", "family", "help_id", "argument_names_id", "argument_help_ids")

    def __init__(self, name, subsystem, family, help_id, argument_names_id, argument_help_ids):
        self.name = name
        self.subsystem = subsystem
        self.family = family
        self.help_id = help_id
        self.argument_names_id = argument_names_id
        self.argument_help_ids = tuple(argument_help_ids)


ROWS = {row[0]: FunctionRow(*row) for row in _core.function_rows}


def message(message_id, language="en"):
    """The catalogue's text of a message id in a language ("en" or "ru")."""
    try:
        index = _LANGUAGES[language]
    except KeyError:
        raise ValueError(f"language must be 'en' or 'ru', not {language!r}") from None
    texts = _core.message(message_id)
    return "" if texts is None else texts[index]


class CatalogueError(ValueError):
    """A refusal with the catalogue's text (``text``, ``message_id``) and what caused it
    (``detail``)."""

    def __init__(self, message_id, detail=""):
        self.message_id = message_id
        self.text = message(message_id)
        self.detail = detail
        super().__init__(f"{self.text} {detail}".rstrip())

    def __reduce__(self):
        return (type(self), (self.message_id, self.detail))


def _help_text(row, language, skip_arguments=()):
    names = message(row.argument_names_id, language).split(";")
    lines = [message(row.help_id, language).rstrip(".") + "."]
    if names:
        lines.append("")
        for k, name in enumerate(names):
            if k in skip_arguments:
                continue
            about = message(row.argument_help_ids[k], language) if k < len(row.argument_help_ids) else ""
            lines.append(f"    {name} {about}".rstrip())
    return "\n".join(lines) + "\n"


def function_help(name, language="en", skip_arguments=()):
    """Help of a worksheet function: its catalogue help, then each argument and its unit.
    A Gas method's name ("Gas.h_pt") gives the help of its mass-composition twin without
    the composition argument."""
    if name.startswith("Gas."):
        row = ROWS.get(name[4:] + "X")
        if row is None:
            raise ValueError(f"no Gas method {name[4:]!r}")
        return _help_text(row, language, skip_arguments=(2,))
    row = ROWS.get(name)
    if row is None:
        raise ValueError(f"no function {name!r}")
    message(row.help_id, language)  # checks the language
    return _help_text(row, language, skip_arguments)
