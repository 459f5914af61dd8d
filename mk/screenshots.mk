# screenshots.mk -- make screenshots: the pictures README shows, made by the game itself
#
#   make screenshots   plays each docs/screenshots/*.script in snake40-replay,
#                      whose png lines write the screen at 960x720 into
#                      docs/screenshots/ (the test replay.screenshots makes
#                      them again and checks them against the committed ones),
#                      and each recorded game docs/screenshots/gif/NAME.script
#                      as the moving picture docs/screenshots/NAME.gif
SCREENSHOTS_DIR := docs/screenshots

.PHONY: screenshots

screenshots: build
	@for script in $(SCREENSHOTS_DIR)/*.script; do \
	  $(BUILD)/snake40-replay --png-dir $(SCREENSHOTS_DIR) $$script >/dev/null || exit 1; \
	done
	@for script in $(SCREENSHOTS_DIR)/gif/*.script; do \
	  $(BUILD)/snake40-replay --gif $(SCREENSHOTS_DIR)/$$(basename $$script .script).gif $$script \
	    >/dev/null || exit 1; \
	done
	@echo "make screenshots: $$(ls $(SCREENSHOTS_DIR)/*.png $(SCREENSHOTS_DIR)/*.gif | tr '\n' ' ')"
