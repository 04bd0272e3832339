# Tests of the item grid view.
