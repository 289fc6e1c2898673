"""What the package raises: every error names the parameter and the value, and carries the
library's own messages."""
from dataclasses import dataclass


@dataclass(frozen=True)
class Message:
    """One message of the library: severity 0 information, 3 warning, 4 error."""
    severity: int
    category: str
    text: str
    key: str  # the message's template, the same for every value it was formatted with

    def __str__(self):
        return self.text


class KorviError(Exception):
    """The base of the package's errors."""


class ParameterError(KorviError, ValueError):
    """A parameter the model does not have, or a value of a kind it does not take."""

    def __init__(self, text, parameter=None):
        super().__init__(text)
        self.parameter = parameter


class RefusedError(KorviError):
    """The library refused the instance: `messages` are its own, `parameter` and `value` the
    refused one when a message names it."""

    def __init__(self, text, messages=(), parameter=None, value=None):
        super().__init__(text)
        self.messages = list(messages)
        self.parameter = parameter
        self.value = value


class LibraryWarning(UserWarning):
    """A warning of the model library, issued while it set an instance up."""


# Shown as korvi_models.RefusedError and so on, where users meet them.
for _class in (Message, KorviError, ParameterError, RefusedError, LibraryWarning):
    _class.__module__ = "korvi_models"
