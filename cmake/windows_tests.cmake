# The Windows build's own tests under Wine.
