# The item grid view.
