"""Finding the native library: the first candidate path that loads, or one error naming all."""
from __future__ import annotations

from typing import Callable, Iterable, TypeVar

Library = TypeVar("Library")


def first_loadable(loader: Callable[[str], Library], candidates: Iterable[str], what: str,
                   variable: str, library_name: str) -> Library:
    """Loads the first of candidates that loads; the error lists every attempt and the remedies."""
    errors = []
    for candidate in candidates:
        try:
            return loader(candidate)
        except OSError as error:
            errors.append(f"{candidate}: {error}")
    raise OSError(f"cannot load {what}; tried " + "; ".join(errors) +
                  f" (install the wheel that carries it, set {variable} to its path, or"
                  f" install the runtime package that provides {library_name})")
