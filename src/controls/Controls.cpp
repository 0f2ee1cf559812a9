// The knob control.
