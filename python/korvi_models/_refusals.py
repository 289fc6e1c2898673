"""Which parameter each of the I/Q sources' validation messages is about (keyed by the message's
template), so a refusal can carry the refused value."""

REFUSED_PARAMETERS = {
    "M is either negative or 0": "M",
    "Choice of M is invalid": "M",
    "M is not an integer power of 2": "M",
    "Bitrate,Fb, is either negative or 0 ": "Fb",
    "Choice of d is invalid": "d",
    "Choice of Upsampling type is invalid": "upChoice",
    "Upsampling factor is either negative or 0": "upfactor",
    "Choice of Upsampling factor is invalid": "upfactor",
    "Fractional symbol Offset is negative,invalid choice": "symFrac",
    "Fractional symbol offset is greater than 1 symbol, 0<=symFrac<=1": "symFrac",
    "Filter Choice is invalid": "filtChoice",
    "Requested filter choice does not exist": "filtChoice",
    "Number of filter taps is either negative or 0": "nTaps",
    "Number of filter taps cannot be Fractional!!": "nTaps",
    "Invalid choice of frequecy deviation": "freq_deviation",
    "Roll off cannot be negative": "rollOff",
    " Roll Off cannot be greater than 1": "rollOff",
    "Bandwidth time product cannot be negative or zero": "BT",
}

# The library warns about a bit file it cannot open and goes on with the bit list; a waveform
# built from other bits than the user named is refused.
MISSING_BIT_FILE = "Bitfile($1) not found."
