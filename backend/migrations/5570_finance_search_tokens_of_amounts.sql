-- The invoicing search's tokens now hold the decimal texts of each document's amounts and of its
-- lines' quantities and unit prices, so that a search of digits is narrowed by the tokens like
-- any other text instead of reading every document. The tokens stored before lack them: they are
-- dropped, and the client's fill-in gives every document its tokens again (with its progress note).

DELETE FROM app.finance_document_search_tokens;
