"""GNU Radio blocks of korvi_models (needs the gnuradio package)."""
from .iq_source import iq_source

__all__ = ["iq_source"]
