# The main window, its toolbar and the proportional resizer.
