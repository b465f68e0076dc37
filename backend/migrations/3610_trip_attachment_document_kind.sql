-- The kind of document a work-order attachment is, as the office's edit of its name and type
-- leaves it. The row stays the trip's company's: the company trigger and the row policy of the
-- table apply to it as to every other column.

ALTER TABLE public.trip_custom_attachments ADD COLUMN IF NOT EXISTS document_kind text;
